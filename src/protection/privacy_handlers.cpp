// The main window's private-window, privacy and block-list operations.
#include "app/tarnel_browser.h"

#include "app/open_windows.h"
#include "protection/privacy_dialog.h"
#include "protection/privacy_manager.h"
#include "protection/protection_switches.h"
#include "protection/shared_filter.h"
#include "settings/settings_stores.h"
#include "stores/suggestion_index.h"

#include <QMessageBox>
#include <QStatusBar>

void TarnelBrowser::new_private_window()
{
    show_offset(new TarnelBrowser(true), this);
}

void TarnelBrowser::show_privacy_settings()
{
    // The fallbacks match those in reload_protection_switches(), so with nothing stored the dialog
    // shows what is in force: Do Not Track off, HTTPS on.
    const auto stored = stores::open(stores::settings);
    PrivacyDialog dialog(stored->value(keys::do_not_track, false).toBool(),
                         stored->value(keys::https_only, true).toBool(), this);
    connect(&dialog, &PrivacyDialog::clearRequested, this, &TarnelBrowser::clear_browsing_data);
    // The dialog can be captured by reference because exec() keeps this function's frame alive
    // while it is open, and the connection ends with the dialog.
    connect(&dialog, &PrivacyDialog::saveRequested, this,
            [this, &dialog](bool do_not_track, bool https_only) {
                save_privacy_settings(do_not_track, https_only, &dialog);
            });
    dialog.exec();
}

void TarnelBrowser::clear_browsing_data(bool history, bool cookies, bool cache)
{
    QString problem;
    // Only the history can fail here; the chosen cookies and cache are cleared even then.
    if (!privacy_manager->clear_browsing_data(history, cookies, cache, &problem)) {
        QMessageBox::warning(this, QStringLiteral("Clear Data"),
                             QStringLiteral("The browsing history could not be cleared: %1").arg(problem));
        return;
    }
    // Reached only once the stored history is gone, so after a failure the suggestions still agree
    // with the visits that remain.
    if (history)
        shared_suggestions().forget_visits();
    QMessageBox::information(this, QStringLiteral("Success"), QStringLiteral("Browsing data cleared!"));
}

void TarnelBrowser::save_privacy_settings(bool do_not_track, bool https_only, QDialog *dialog)
{
    const auto stored = stores::open(stores::settings);
    stored->setValue(keys::do_not_track, do_not_track);
    stored->setValue(keys::https_only, https_only);
    // The switches are read back from the store, so both values must be written first.
    reload_protection_switches();
    // Ends the exec() in show_privacy_settings().
    dialog->accept();
}

void TarnelBrowser::report_list_problems()
{
    const QStringList problems = SharedFilter::instance().problems();
    // Without problems the status bar keeps its present message; otherwise the text stays for 15
    // seconds.
    if (!problems.isEmpty())
        status_bar->showMessage(tr("Block lists: %1").arg(problems.join(QStringLiteral("; "))), 15000);
}
