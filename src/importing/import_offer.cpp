/*
 * Shows a bar that offers an import when this browser's stores are empty and another browser's
 * profile exists. for_first_start makes the bar hidden and starts a look on a low-priority thread;
 * the answer comes back to decide on the GUI thread, which shows the bar or deletes it. Either
 * button ends it through close_for_good, which also records that it must not come back.
 */
#include "importing/import_offer.h"

#include "importing/browser_profiles.h"
#include "settings/settings_stores.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "stores/enhanced_history_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>

namespace {

// The browser whose profile to offer on a first start, or nothing.
QString browser_to_offer(const QString &history_path)
{
    // One entry is enough to tell that the history is in use. A history that cannot be read counts
    // as a reason not to offer, and the home folder is searched only when both stores are empty.
    const auto history = EnhancedHistoryManager(history_path).get_history(1);
    if (!history || !history->empty() || !EnhancedBookmarksManager().get_bookmarks().isEmpty())
        return QString();
    const std::vector<BrowserProfile> profiles = find_browser_profiles(QDir::homePath());
    return profiles.empty() ? QString() : profiles.front().browser;
}

}  // namespace

ImportOffer *ImportOffer::for_first_start(const QString &history_path, QWidget *parent)
{
    // This is set by the Import button too, not just by Dismiss.
    if (stores::open(stores::settings)->value(keys::import_offer_dismissed, false).toBool())
        return nullptr;
    auto *offer = new ImportOffer(parent);
    offer->look(history_path);
    return offer;
}

ImportOffer::ImportOffer(QWidget *parent)
    : QFrame(parent)
    , text(new QLabel)
    , import_button(new QPushButton(QStringLiteral("Import…")))
    , dismiss_button(new QPushButton(QStringLiteral("Dismiss")))
{
    setObjectName(QStringLiteral("ImportOffer"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(text);
    layout->addStretch();
    layout->addWidget(import_button);
    layout->addWidget(dismiss_button);
    connect(import_button, &QPushButton::clicked, this, [this] {
        // Recorded before the signal, so the offer stays gone even if the user then cancels the
        // import dialog. The bar is still there for the emit, as deleteLater waits for the event
        // loop.
        close_for_good();
        emit importRequested();
    });
    connect(dismiss_button, &QPushButton::clicked, this, &ImportOffer::close_for_good);
    // Hidden explicitly, so that showing the parent window does not show the bar before decide
    // has.
    hide();
}

void ImportOffer::look(const QString &history_path)
{
    // The window may close during the look, so the thread holds a guarded pointer and its own copy
    // of the path. The pointer is tested on the GUI thread, where the bar is deleted.
    QThread *looking = QThread::create([offer = QPointer<ImportOffer>(this), history_path] {
        const QString browser = browser_to_offer(history_path);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [offer, browser] {
            if (offer)
                offer->decide(browser);
        }, Qt::QueuedConnection);
    });
    connect(looking, &QThread::finished, looking, &QObject::deleteLater);
    looking->start(QThread::LowPriority);
}

void ImportOffer::decide(const QString &browser)
{
    // An empty name means there is nothing to offer.
    if (browser.isEmpty()) {
        deleteLater();
        return;
    }
    text->setText(QStringLiteral("Your bookmarks and history from %1 can come over to this browser.").arg(browser));
    show();
}

void ImportOffer::close_for_good()
{
    stores::open(stores::settings)->setValue(keys::import_offer_dismissed, true);
    hide();
    deleteLater();
}
