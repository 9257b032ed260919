// The main window's way in from another browser.
#include "app/tarnel_browser.h"

#include "importing/import_dialog.h"
#include "importing/import_offer.h"
#include "importing/import_run.h"
#include "stores/enhanced_history_manager.h"

#include <QBoxLayout>
#include <QDir>
#include <QMessageBox>

// Goes from the search for profiles through the dialog to a running import, and returns while that
// import is still at work.
void TarnelBrowser::import_from_another_browser()
{
    const std::vector<BrowserProfile> profiles = find_browser_profiles(QDir::homePath());
    if (profiles.empty()) {
        QMessageBox::information(this, QStringLiteral("Import from Another Browser"),
                                 QStringLiteral("No other browser's profile was found in your home folder. "
                                                "Firefox, Chromium, Google Chrome, Brave, Microsoft Edge "
                                                "and Vivaldi are looked for."));
        return;
    }
    ImportDialog dialog(profiles, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Copied, because the reading function below runs later on the job's thread, when the dialog
    // is gone.
    const BrowserProfile profile = dialog.chosen();
    const ImportKinds kinds = dialog.kinds();
    // The window is the parent, but the run deletes itself when it finishes, so no pointer to it
    // is kept.
    auto *run = new ImportRun([profile, kinds](QString *problem) { return read_profile(profile, kinds, problem); },
                              kinds, history_manager->db_path, this);
    run->start(QStringLiteral("Importing from %1…").arg(profile.label()));
}

void TarnelBrowser::setup_import_offer(QBoxLayout *layout)
{
    if (private_mode)
        return;
    // Null when the offer was dismissed before. A bar that is returned is still hidden and may
    // delete itself later, so the pointer is not kept either.
    if (ImportOffer *offer = ImportOffer::for_first_start(history_manager->db_path, this)) {
        layout->addWidget(offer);
        connect(offer, &ImportOffer::importRequested, this, &TarnelBrowser::import_from_another_browser);
    }
}
