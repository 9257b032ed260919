/*
 * Decides from facts about a tab whether it may sleep, and from its time out of view which step is
 * due. Three of the facts come from the page itself: the script's result passes through
 * read_page_answer into TabFacts, which awake_reason then judges. Nothing here runs the script or
 * changes a tab.
 */
#include "browsing/sleep_rules.h"

#include <QObject>
#include <QVariantMap>

bool may_sleep(const TabFacts &facts)
{
    return awake_reason(facts).isEmpty();
}

QString awake_reason(const TabFacts &facts)
{
    // The first reason that holds is the one given: a tab both audible and loading is said to be
    // playing sound.
    const std::pair<bool, const char *> reasons[] = {
        {facts.current, QT_TR_NOOP("it is the tab in view")},
        {facts.audible, QT_TR_NOOP("it is playing sound")},
        {facts.loading, QT_TR_NOOP("it is loading")},
        {facts.developer_tools, QT_TR_NOOP("its developer tools are open")},
        {facts.typed, QT_TR_NOOP("it holds text you typed and have not sent")},
        {facts.capturing, QT_TR_NOOP("it is using the camera, microphone or screen")},
        {facts.opener, QT_TR_NOOP("the page that opened it can still reach it")},
    };
    for (const auto &[holds, reason] : reasons) {
        if (holds)
            return QObject::tr(reason);
    }
    return {};
}

bool read_page_answer(const QVariant &answer, TabFacts &facts)
{
    const QVariantMap map = answer.toMap();
    const QStringList keys{QStringLiteral("typed"), QStringLiteral("capturing"), QStringLiteral("opener")};
    for (const QString &key : keys) {
        // A missing key or an empty answer has no Bool type and fails here, before any fact is
        // written, so facts stays as it was.
        if (map.value(key).userType() != QMetaType::Bool)
            return false;
    }
    facts.typed = map.value(keys[0]).toBool();
    facts.capturing = map.value(keys[1]).toBool();
    facts.opener = map.value(keys[2]).toBool();
    return true;
}

QString page_question_script()
{
    // The keys and their boolean values must match what read_page_answer demands. A text field
    // counts once it differs from its default value, so text the page's markup filled in does not
    // count by itself.
    return QStringLiteral(R"js((() => {
  const unsent = field => {
    if (field.tagName === 'TEXTAREA')
      return field.value !== field.defaultValue;
    const kind = (field.type || '').toLowerCase();
    if (['hidden', 'submit', 'button', 'reset', 'image', 'file', 'checkbox', 'radio', 'range', 'color'].includes(kind))
      return false;
    return field.value !== field.defaultValue;
  };
  return {
    typed: Array.from(document.querySelectorAll('input, textarea')).some(unsent),
    capturing: (window.__tarnelLiveCaptures || 0) > 0,
    opener: window.opener !== null && window.opener !== undefined
  };
})())js");
}

SleepStep sleep_step(std::chrono::milliseconds unseen, bool frozen, const SleepTimes &times)
{
    // Tested before freezing, so a frozen tab can still be discarded; a time of zero turns its
    // step off. With 5 and 30 minutes, a tab unseen for 10 is frozen, then left alone until 30.
    if (times.discard.count() > 0 && unseen >= times.discard)
        return SleepStep::discard;
    if (!frozen && times.freeze.count() > 0 && unseen >= times.freeze)
        return SleepStep::freeze;
    return SleepStep::none;
}
