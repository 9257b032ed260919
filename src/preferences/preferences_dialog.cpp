/*
 * Builds the settings window, fills its controls from the stores and writes them back on request.
 * The constructor creates the controls first, then the tab methods place them in titled groups on
 * scrolling pages, and load_from_stores() sets their values. Closing with Save only reports
 * acceptance; the owner of the dialog must then call save_to_stores() while the dialog still
 * exists. The sync page and the list of sites without ad blocking take no part in that loading and
 * saving.
 */
#include "preferences/preferences_dialog.h"

#include "app/screen_fit.h"
#include "browsing/tab_sleep.h"
#include "page_requests/site_permissions.h"
#include "page_requests/site_permissions_dialog.h"
#include "preferences/ad_block_off_sites_view.h"
#include "preferences/filter_lists_view.h"
#include "preferences/preselection.h"
#include "preferences/sync_view.h"
#include "protection/filter_lists.h"
#include "settings/data_locations.h"
#include "settings/preference_reads.h"
#include "settings/settings_stores.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// Stacks the parts from top to bottom in a titled box. Widgets and layouts share only QObject as a
// base, hence the list's type. The box takes ownership of the parts through its layout.
QGroupBox *group(const QString &title, std::initializer_list<QObject *> parts)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    for (QObject *part : parts) {
        // What is not a widget is taken for a layout without a check, so callers may pass nothing
        // but these two kinds.
        if (auto *widget = qobject_cast<QWidget *>(part))
            layout->addWidget(widget);
        else
            layout->addLayout(static_cast<QLayout *>(part));
    }
    return box;
}

// Asks for room for the whole page, and scrolls it where the screen is
// smaller than that.
class WholePageArea : public QScrollArea
{
public:
    QSize sizeHint() const override
    {
        // A plain QScrollArea caps its size hint, which would make the dialog open too small. The
        // width of the vertical scroll bar is added because the horizontal one is switched off and
        // could not make up for the lost space. The widget must be set before this is asked.
        const int frame = 2 * frameWidth();
        return widget()->sizeHint() + QSize(frame + verticalScrollBar()->sizeHint().width(), frame);
    }
};

// Every page scrolls where the screen is too small for it.
QWidget *scrolled(QWidget *widget)
{
    auto *area = new WholePageArea;
    area->setWidget(widget);
    // Lets the page grow with the dialog instead of staying at its own preferred size.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

// Lays the groups out in the order given, which is the order on screen.
QWidget *page(std::initializer_list<QGroupBox *> groups)
{
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    for (QGroupBox *box : groups)
        layout->addWidget(box);
    return scrolled(widget);
}

// The choices can only be picked, not typed, so the current text is one of the items given here.
QComboBox *fixed_choices(const QStringList &items)
{
    auto *box = new QComboBox;
    box->addItems(items);
    box->setEditable(false);
    return box;
}

QSpinBox *minutes_box()
{
    auto *box = new QSpinBox;
    // A day at most, 0 to 1440 minutes. A larger stored value is cut to 1440 when loaded, and
    // saving then writes 1440.
    box->setRange(0, 24 * 60);
    box->setSuffix(QObject::tr(" min"));
    // Qt shows this text in place of the number at the minimum of the range, so 0 reads "Never"
    // and 5 reads "5 min".
    box->setSpecialValueText(QObject::tr("Never"));
    return box;
}

}  // namespace

// The controls start without a parent and get one when a layout places them. Being const pointers,
// they have to be created in the initialiser list, so they exist before the tab methods use them.
PreferencesDialog::PreferencesDialog(QWidget *parent)
    : QDialog(parent)
    , tabs(new QTabWidget)
    , download_path_field(new QLineEdit)
    , browse_button(new QPushButton(QStringLiteral("Browse...")))
    , download_ask_box(new QCheckBox(QStringLiteral("Always ask where to save files")))
    , download_notifications_box(new QCheckBox(QStringLiteral("Show download notifications")))
    , home_page_field(new QLineEdit)
    , search_engine_box(fixed_choices({"Google", "Bing", "DuckDuckGo", "Yahoo", "Custom"}))
    , custom_search_field(new QLineEdit)
    , adblock_box(new QCheckBox(QStringLiteral("Block ads and trackers")))
    , safe_browsing_box(new QCheckBox(QStringLiteral("Warn about dangerous sites")))
    , cookies_policy_box(fixed_choices({"Allow all cookies", "Block third-party cookies", "Block all cookies"}))
    , theme_box(fixed_choices({"Dark", "Light", "Blue"}))
    , on_start_box(fixed_choices({"Open the home page", "Restore the last session"}))
    , freeze_minutes_box(minutes_box())
    , sleep_minutes_box(minutes_box())
    , sleep_under_pressure_box(new QCheckBox(tr("Put tabs to sleep when memory runs low")))
    , filter_lists_view(new FilterListsView)
    , site_permissions_button(new QPushButton(tr("Site Permissions\u2026")))
    , save_button(new QPushButton(QStringLiteral("Save")))
    , cancel_button(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Browser Settings"));
    custom_search_field->setPlaceholderText(QStringLiteral("https://search.example.com/search?q={}"));

    auto *layout = new QVBoxLayout(this);
    tabs->addTab(general_tab(), QStringLiteral("General"));
    tabs->addTab(privacy_tab(), QStringLiteral("Privacy"));
    tabs->addTab(appearance_tab(), QStringLiteral("Appearance"));
    // The sync page reads and stores its account itself; Save and Cancel of this dialog do not
    // reach its fields.
    tabs->addTab(scrolled(new SyncView), QStringLiteral("Sync"));
    layout->addWidget(tabs);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(save_button);
    buttons->addWidget(cancel_button);
    layout->addLayout(buttons);

    // The dialog opens no folder chooser of its own. It hands out the field, and the receiver
    // writes the chosen folder into it.
    connect(browse_button, &QPushButton::clicked, this, [this] { emit browseRequested(download_path_field); });
    connect(site_permissions_button, &QPushButton::clicked, this, [this] {
        // Opened anew on each click, and kept in a local variable because exec() returns only when
        // the permissions dialog is closed.
        const auto decisions = SitePermissions::on_disk();
        SitePermissionsDialog(*decisions, this).exec();
    });
    // Nothing is written here: accept() just ends exec() with Accepted, and the caller saves after
    // that.
    connect(save_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);

    load_from_stores();
    // Placed once its layout knows how much it needs: the groups have
    // outgrown 600 by 500. On a smaller screen the pages scroll.
    place_over_parent(this, QSize(600, 500).expandedTo(sizeHint()));
}

// The rows are built as bare layouts, and group() gives them and their widgets a parent.
QWidget *PreferencesDialog::general_tab()
{
    auto *location_row = new QHBoxLayout;
    location_row->addWidget(new QLabel(QStringLiteral("Download location:")));
    location_row->addWidget(download_path_field);
    location_row->addWidget(browse_button);
    // One row, so that the page still fits a small screen.
    auto *tab_times_row = new QHBoxLayout;
    tab_times_row->addWidget(new QLabel(tr("Unseen tabs freeze after:")));
    tab_times_row->addWidget(freeze_minutes_box);
    tab_times_row->addWidget(new QLabel(tr("and sleep after:")));
    tab_times_row->addWidget(sleep_minutes_box);
    // Takes up the spare width so that the boxes stay next to their labels.
    tab_times_row->addStretch();
    return page({
        group(QStringLiteral("Downloads"), {location_row, download_ask_box, download_notifications_box}),
        group(QStringLiteral("Home Page"), {new QLabel(QStringLiteral("Home Page URL:")), home_page_field}),
        group(QStringLiteral("Search Engine"),
              {new QLabel(QStringLiteral("Default Search Engine:")), search_engine_box,
               new QLabel(QStringLiteral("Custom Search URL:")), custom_search_field}),
        group(QStringLiteral("Startup"), {new QLabel(QStringLiteral("On start:")), on_start_box}),
        group(tr("Tabs"), {tab_times_row, sleep_under_pressure_box}),
    });
}

QWidget *PreferencesDialog::privacy_tab()
{
    return page({
        group(QStringLiteral("Tracking Protection"), {adblock_box, safe_browsing_box}),
        group(QStringLiteral("Cookies"), {new QLabel(QStringLiteral("Cookie Policy:")), cookies_policy_box}),
        group(tr("Filter Lists"), {filter_lists_view, filter_lists_note(), new AdBlockOffSitesView}),
        group(tr("Permissions"), {site_permissions_button}),
    });
}

// The folder is worked out when the page is built and shown with the platform's own separators.
QLabel *PreferencesDialog::filter_lists_note()
{
    auto *note = new QLabel(tr("Blocking with these lists follows \"Block ads and trackers\". To add a list, "
                               "put it as a .txt file in %1.")
                                .arg(QDir::toNativeSeparators(filter_lists_folder())));
    note->setWordWrap(true);
    // Lets the user copy the folder's path out of the note.
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return note;
}

QWidget *PreferencesDialog::appearance_tab()
{
    return page({group(QStringLiteral("Theme"), {new QLabel(QStringLiteral("Color Theme:")), theme_box})});
}

// The second argument of value() is what a control shows while its key is not stored yet. Because
// saving writes every key, such a default becomes a stored value at the first Save.
void PreferencesDialog::load_from_stores()
{
    const auto settings = stores::open(stores::settings);
    download_path_field->setText(settings->value(keys::download_path, download_folder()).toString());
    download_ask_box->setChecked(settings->value(keys::download_ask, false).toBool());
    download_notifications_box->setChecked(settings->value(keys::download_notifications, true).toBool());
    home_page_field->setText(stored_home_page());
    custom_search_field->setText(stored_custom_search());
    adblock_box->setChecked(settings->value(keys::adblock, true).toBool());
    safe_browsing_box->setChecked(settings->value(keys::safe_browsing, true).toBool());

    // Selects the item equal to the stored text. A text that matches no item selects the first
    // one, and the next Save stores that item instead: an unknown cookie policy turns into "Allow
    // all cookies".
    const auto choose = [](QComboBox *box, const QString &stored, Qt::CaseSensitivity sensitivity) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        box->setCurrentIndex(preselected_index(items, stored, sensitivity));
    };
    choose(search_engine_box, stored_search_engine(), Qt::CaseSensitive);
    choose(cookies_policy_box, settings->value(keys::cookies_policy, QStringLiteral("Allow all cookies")).toString(),
           Qt::CaseSensitive);
    // Index 1 is "Restore the last session". Saving tests the same index, so the order of the two
    // items must not change without changing both places.
    on_start_box->setCurrentIndex(settings->value(keys::restore_session, true).toBool() ? 1 : 0);
    const SleepTimes times = stored_sleep_times();
    // The spin boxes count in whole minutes, and values outside their range are cut to it.
    freeze_minutes_box->setValue(int(times.freeze.count()));
    sleep_minutes_box->setValue(int(times.discard.count()));
    sleep_under_pressure_box->setChecked(settings->value(keys::tab_sleep_under_pressure, true).toBool());
    // Themes are stored in lower case but listed with a capital, so only a comparison that ignores
    // case finds "blue" at "Blue", index 2. The theme has a store of its own.
    choose(theme_box,
           stores::open(stores::themes)->value(keys::current_theme, QStringLiteral("Dark")).toString(),
           Qt::CaseInsensitive);
}

// Reads the controls as they stand, without checking the texts typed into them. It depends on the
// dialog's widgets, so it has to run before the dialog is destroyed.
void PreferencesDialog::save_to_stores() const
{
    const auto settings = stores::open(stores::settings);
    settings->setValue(keys::download_path, download_path_field->text());
    settings->setValue(keys::download_ask, download_ask_box->isChecked());
    settings->setValue(keys::download_notifications, download_notifications_box->isChecked());
    settings->setValue(keys::home_page, home_page_field->text());
    // The visible text itself is stored, not an index. Items may therefore be reordered, but
    // renaming or translating one would leave earlier stored values without a match.
    settings->setValue(keys::search_engine, search_engine_box->currentText());
    settings->setValue(keys::custom_search, custom_search_field->text());
    settings->setValue(keys::adblock, adblock_box->isChecked());
    settings->setValue(keys::safe_browsing, safe_browsing_box->isChecked());
    settings->setValue(keys::cookies_policy, cookies_policy_box->currentText());
    settings->setValue(keys::restore_session, on_start_box->currentIndex() == 1);
    settings->setValue(keys::tab_freeze_minutes, freeze_minutes_box->value());
    settings->setValue(keys::tab_sleep_minutes, sleep_minutes_box->value());
    settings->setValue(keys::tab_sleep_under_pressure, sleep_under_pressure_box->isChecked());
    // "Light" is stored as "light", which the loading code matches again by ignoring case.
    stores::open(stores::themes)->setValue(keys::current_theme, theme_box->currentText().toLower());
}
