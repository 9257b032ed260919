// The main window's preferences operations.
#include "app/tarnel_browser.h"

#include "preferences/preferences_dialog.h"
#include "protection/protection_switches.h"
#include "protection/shared_filter.h"
#include "settings/settings_stores.h"

#include <QFileDialog>
#include <QLineEdit>

// The dialog lives on the stack and is modal, so its fields can still be read after exec()
// returns.
void TarnelBrowser::show_settings()
{
    PreferencesDialog dialog(this);
    connect(&dialog, &PreferencesDialog::browseRequested, this, &TarnelBrowser::browse_download_path);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Saving comes first, so that what is reloaded or reopened below can find the new values, and
    // the theme is applied last.
    dialog.save_to_stores();
    reload_protection_switches();
    SharedFilter::instance().reload();
    settings = stores::open(stores::settings);
    theme_settings = stores::open(stores::themes);
    apply_theme();
}

void TarnelBrowser::browse_download_path(QLineEdit *field)
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Select Download Directory"), field->text());
    // A cancelled chooser returns an empty string, and the field then keeps its text.
    if (!folder.isEmpty())
        field->setText(folder);
}
