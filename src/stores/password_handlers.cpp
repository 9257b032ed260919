// The main window's use of saved logins: the bar that asks about them, the
// pages' form scripts and the list of saved passwords.
#include "app/tarnel_browser.h"

#include "browsing/advanced_web_view.h"
#include "stores/enhanced_password_manager.h"
#include "stores/login_origin.h"
#include "stores/never_save_sites.h"
#include "stores/page_logins.h"
#include "stores/password_bar.h"
#include "stores/saved_passwords_dialog.h"
#include "stores/stores_log.h"

#include <QStatusBar>
#include <QTabWidget>
#include <QWebEngineProfile>

// Builds the one bar that serves every tab and wires its answers to the stores. The handlers in
// attach_logins use password_bar when a page makes an offer, so this has to have run by then.
void TarnelBrowser::setup_password_bar()
{
    password_bar = new PasswordBar(tab_widget);
    // Passing password_bar as the context ends this connection with the bar, so the lambda cannot
    // run on a deleted one.
    connect(tab_widget, &QTabWidget::currentChanged, password_bar, [this] { password_bar->follow(current_web_view()); });
    connect(password_bar, &PasswordBar::neverChosen, this, &add_never_save_site);
    connect(password_bar, &PasswordBar::saveChosen, this, [this](const LoginOffer &offer) {
        QString error;
        // A failed save is reported in the log and the status bar with the site and the reason;
        // the password goes into neither.
        if (password_manager->save_password(offer.origin, offer.username, offer.password, &error))
            return;
        qCWarning(lcStores) << "a login could not be saved:" << error;
        status_bar->showMessage(tr("The password for %1 was not saved: %2").arg(login_site_name(offer.origin), error));
    });
    connect(password_bar, &PasswordBar::fillChosen, this,
            [](QWebEngineView *view, const QString &origin, const QString &username) {
                // The bar hands back only a view, so the page's own PageLogins is looked up at the
                // moment of the choice. A page that has none is passed over.
                if (auto *logins = view->page()->findChild<PageLogins *>(QString(), Qt::FindDirectChildrenOnly))
                    logins->fill_chosen(origin, username);
            });
}

// Private pages fill saved logins but never offer to keep new ones.
void TarnelBrowser::attach_logins(AdvancedWebView *view)
{
    auto *logins = new PageLogins(view->page(), password_manager.get(), !view->page()->profile()->isOffTheRecord());
    // The view is captured because the offer may come from a tab that is not the current one; the
    // bar needs to know whose it is.
    connect(logins, &PageLogins::saveOffered, this,
            [this, view](const LoginOffer &offer) { password_bar->ask_to_save(view, offer); });
    connect(logins, &PageLogins::choiceOffered, this, [this, view](const QString &origin, const QStringList &names) {
        password_bar->ask_to_choose(view, origin, names);
    });
    connect(logins, &PageLogins::problem, status_bar, [this](const QString &text) { status_bar->showMessage(text); });
}

void TarnelBrowser::show_saved_passwords()
{
    // Each call opens another dialog, and show() returns at once. Without WA_DeleteOnClose a
    // closed dialog would stay in memory as a child of the window. The manager is only lent and
    // must outlive the dialog.
    auto *dialog = new SavedPasswordsDialog(password_manager.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
