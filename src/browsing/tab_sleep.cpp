#include "browsing/tab_sleep.h"

#include "browsing/memory_pressure.h"
#include "browsing/memory_trim.h"
#include "browsing/capture_watch.h"
#include "settings/settings_stores.h"

#include <QLoggingCategory>
#include <QTabWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcTabSleep, "tarnel.browsing.sleep")

namespace {

constexpr int sweep_interval_ms = 30000;
// The engine releases a discarded page's memory over the next moments; one
// trim after the last of a batch of tabs has gone to sleep.
constexpr int trim_delay_ms = 3000;

}  // namespace

SleepTimes stored_sleep_times()
{
    const auto settings = stores::open(stores::settings);
    const SleepTimes defaults;
    return {std::chrono::minutes(settings->value(keys::tab_freeze_minutes, int(defaults.freeze.count())).toInt()),
            std::chrono::minutes(settings->value(keys::tab_sleep_minutes, int(defaults.discard.count())).toInt())};
}

TabSleep::TabSleep(QTabWidget *tabs, QObject *parent)
    : QObject(parent)
    , tabs(tabs)
{
    connect(tabs, &QTabWidget::currentChanged, this, &TabSleep::shown);
    connect(&sweeper, &QTimer::timeout, this, &TabSleep::sweep);
    sweeper.start(sweep_interval_ms);
    trim_timer.setSingleShot(true);
    trim_timer.setInterval(trim_delay_ms);
    connect(&trim_timer, &QTimer::timeout, this, &give_back_freed_memory);
    MemoryPressure::instance().add(this);
}

void TabSleep::set_clock(Clock chosen)
{
    clock = std::move(chosen);
    for (auto &seen : last_shown)
        seen = clock();
}

void TabSleep::watch(QWebEngineView *view)
{
    last_shown.insert(view, clock());
    watch_captures(view->page());
    connect(view, &QWebEngineView::loadStarted, this, [this, view] {
        loading.insert(view);
        if (unloaded.remove(view))
            emit sleepChanged(view, false);
    });
    connect(view, &QWebEngineView::loadFinished, this, [this, view] { loading.remove(view); });
    connect(view->page(), &QWebEnginePage::lifecycleStateChanged, this,
            [this, view](QWebEnginePage::LifecycleState state) {
                if (state == QWebEnginePage::LifecycleState::Active)
                    emit sleepChanged(view, false);
                else if (state == QWebEnginePage::LifecycleState::Discarded) {
                    emit sleepChanged(view, true);
                    trim_timer.start();
                }
            });
    connect(view, &QObject::destroyed, this, [this, view] {
        last_shown.remove(view);
        loading.remove(view);
        unloaded.remove(view);
    });
}

void TabSleep::starts_asleep(QWebEngineView *view)
{
    unloaded.insert(view);
    emit sleepChanged(view, true);
}

void TabSleep::shown(int index)
{
    // The engine wakes a page that becomes visible by itself; the time
    // starts anew. Only watched views are kept: a tab may show another view
    // for a while (reading mode), which goes without telling the saver.
    auto *view = qobject_cast<QWebEngineView *>(tabs->widget(index));
    if (last_shown.contains(view))
        last_shown.insert(view, clock());
}

bool TabSleep::is_asleep(QWebEngineView *view) const
{
    return view->page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
}

TabFacts TabSleep::own_facts(QWebEngineView *view) const
{
    TabFacts facts;
    facts.current = tabs->currentWidget() == view;
    facts.audible = view->page()->recentlyAudible();
    facts.loading = loading.contains(view);
    facts.developer_tools = view->page()->devToolsPage() != nullptr;
    return facts;
}

void TabSleep::sweep()
{
    const auto now = clock();
    const SleepTimes times = stored_sleep_times();
    for (const auto &[view, shown] : awake_tabs()) {
        const bool frozen = view->page()->lifecycleState() == QWebEnginePage::LifecycleState::Frozen;
        const auto unseen = std::chrono::duration_cast<std::chrono::milliseconds>(now - shown);
        const SleepStep step = sleep_step(unseen, frozen, times);
        if (step != SleepStep::none)
            try_step(view, step);
    }
}

void TabSleep::put_to_sleep(QWebEngineView *view, Outcome done)
{
    try_step(view, SleepStep::discard, std::move(done));
}

std::vector<std::pair<QWebEngineView *, std::chrono::steady_clock::time_point>> TabSleep::awake_tabs() const
{
    std::vector<std::pair<QWebEngineView *, std::chrono::steady_clock::time_point>> awake;
    for (auto seen = last_shown.cbegin(); seen != last_shown.cend(); ++seen) {
        // A tab restored but never shown has nothing loaded to release.
        if (!is_asleep(seen.key()) && !seen.key()->url().isEmpty())
            awake.emplace_back(seen.key(), seen.value());
    }
    return awake;
}

void TabSleep::try_step(QWebEngineView *view, SleepStep step, Outcome done)
{
    const auto take = [step, done](QWebEngineView *sleeping, const QString &why_awake) {
        if (why_awake.isEmpty())
            sleeping->page()->setLifecycleState(step == SleepStep::freeze ? QWebEnginePage::LifecycleState::Frozen
                                                                          : QWebEnginePage::LifecycleState::Discarded);
        if (done)
            done(why_awake.isEmpty(), why_awake);
    };
    if (is_asleep(view)) {
        take(view, tr("it is asleep already"));
        return;
    }
    if (const QString reason = awake_reason(own_facts(view)); !reason.isEmpty()) {
        take(view, reason);
        return;
    }
    // A frozen page runs nothing, its answers included: what it knew was
    // asked before it was frozen, and it has run nothing since.
    if (view->page()->lifecycleState() == QWebEnginePage::LifecycleState::Frozen) {
        take(view, {});
        return;
    }
    QPointer<QWebEngineView> asked(view);
    view->page()->runJavaScript(page_question_script(), QWebEngineScript::MainWorld,
                                [this, asked, take, done](const QVariant &answer) {
        // A page that goes away answers with nothing, while its view is
        // being taken apart: the view is not looked at then.
        if (!answer.isValid()) {
            if (done)
                done(false, tr("its page did not answer"));
            return;
        }
        if (!asked) {
            if (done)
                done(false, tr("it was closed"));
            return;
        }
        TabFacts facts = own_facts(asked);
        if (!read_page_answer(answer, facts)) {
            qCDebug(lcTabSleep) << "tab stays awake: its page did not answer" << asked->url();
            take(asked, tr("its page did not answer"));
            return;
        }
        take(asked, awake_reason(facts));
    });
}
