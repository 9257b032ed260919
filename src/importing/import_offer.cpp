#include "importing/import_offer.h"

#include "importing/browser_profiles.h"
#include "settings/settings_stores.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ImportOffer *ImportOffer::for_first_start(bool stores_empty, QWidget *parent)
{
    if (!stores_empty || stores::open(stores::settings)->value(keys::import_offer_dismissed, false).toBool())
        return nullptr;
    const std::vector<BrowserProfile> profiles = find_browser_profiles(QDir::homePath());
    return profiles.empty() ? nullptr : new ImportOffer(profiles.front().browser, parent);
}

ImportOffer::ImportOffer(const QString &browser, QWidget *parent)
    : QFrame(parent)
    , text(new QLabel(QStringLiteral("Your bookmarks and history from %1 can come over to this browser.").arg(browser)))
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
        close_for_good();
        emit importRequested();
    });
    connect(dismiss_button, &QPushButton::clicked, this, &ImportOffer::close_for_good);
}

void ImportOffer::close_for_good()
{
    stores::open(stores::settings)->setValue(keys::import_offer_dismissed, true);
    hide();
    deleteLater();
}
