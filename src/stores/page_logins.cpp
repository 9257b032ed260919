/*
 * Connects a page's login forms with the saved logins. The constructor injects a script and gives
 * it a web channel, whose bridge object turns the script's calls into signals handled here. A form
 * that is found may lead to a choice being offered, a user's action in a form may fill it, and a
 * submission may lead to an offer to save. Passwords go back to the script through the bridge's
 * fill signal, after the origin has been compared with the page's present address.
 */
#include "stores/page_logins.h"

#include "stores/enhanced_password_manager.h"
#include "stores/login_origin.h"
#include "stores/never_save_sites.h"
#include "stores/password_bridge.h"
#include "stores/stores_log.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

// Outside any namespace, as the resource's initialiser requires.
static void load_login_forms_resource()
{
    Q_INIT_RESOURCE(login_forms);
}

namespace {

QString resource_text(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcStores) << "the login-form script's part" << path << "is missing";
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// The channel's client library and the form script, in a world the page's
// own scripts cannot see, in the top frame only.
QWebEngineScript login_form_script()
{
    load_login_forms_resource();
    // Read once and reused for later pages. A part that can't be opened is logged and leaves its
    // place empty.
    static const QString source = resource_text(QStringLiteral(":/qtwebchannel/qwebchannel.js"))
                                  + QLatin1Char('\n') + resource_text(QStringLiteral(":/stores/login_forms.js"));
    QWebEngineScript script;
    script.setName(QStringLiteral("tarnel-login-forms"));
    script.setSourceCode(source);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace

PageLogins::PageLogins(QWebEnginePage *page, EnhancedPasswordManager *manager, bool offers_saving)
    : QObject(page)
    , page(page)
    , manager(manager)
    , offers_saving(offers_saving)
    , channel_object(new PasswordBridge(this))
{
    auto *channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("logins"), channel_object);
    // The channel must be in the same world as the script, or the script would find no transport
    // to connect to.
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    page->scripts().insert(login_form_script());
    connect(channel_object, &PasswordBridge::formFound, this, &PageLogins::form_found);
    connect(channel_object, &PasswordBridge::userActed, this, &PageLogins::user_acted);
    connect(channel_object, &PasswordBridge::loginSubmitted, this, &PageLogins::login_submitted);
}

// The script names the site it runs on; the page must still be there.
bool PageLogins::on_page(const QString &origin) const
{
    // login_origin() is empty for pages that are not http or https, so without the first test an
    // empty origin would match them.
    return !origin.isEmpty() && origin == login_origin(page->url());
}

void PageLogins::form_found(const QString &origin)
{
    if (!on_page(origin))
        return;
    const QStringList usernames = manager->usernames_for(origin);
    // A single login needs no choice and is left to user_acted().
    if (usernames.size() > 1)
        emit choiceOffered(origin, usernames);
}

// One saved login goes, unasked, only into the form the user is in; which of
// several is for the user to choose in the bar.
void PageLogins::user_acted(const QString &origin)
{
    if (!on_page(origin))
        return;
    // Looked up again rather than remembered from form_found(), so logins saved or removed since
    // then count.
    const QStringList usernames = manager->usernames_for(origin);
    if (usernames.size() == 1)
        fill(origin, usernames.first(), false);
}

void PageLogins::fill_chosen(const QString &origin, const QString &username)
{
    if (on_page(origin))
        fill(origin, username, true);
}

void PageLogins::fill(const QString &origin, const QString &username, bool chosen)
{
    const PasswordLookup lookup = manager->get_password(origin, username);
    // The password is fetched only at the moment of filling. Any other status, a login that is no
    // longer there included, reaches the user as a problem.
    if (lookup.status == PasswordLookup::Status::Found) {
        emit channel_object->fill(origin, username, lookup.password, chosen);
        return;
    }
    qCWarning(lcStores) << "the saved login for" << origin << "cannot be used:" << lookup.error;
    emit problem(tr("The saved password for %1 cannot be used: %2").arg(login_site_name(origin), lookup.error));
}

void PageLogins::login_submitted(const QString &origin, const QString &username, const QString &password)
{
    if (!offers_saving)
        return;
    if (const auto offer = login_worth_offering(*manager, origin, username, password))
        emit saveOffered(*offer);
}

std::optional<LoginOffer> login_worth_offering(EnhancedPasswordManager &manager, const QString &origin,
                                               const QString &username, const QString &password)
{
    if (password.isEmpty() || login_origin(QUrl(origin)) != origin || is_never_save_site(origin))
        return std::nullopt;
    QString error;
    // Asked before the lookup, so that the user isn't offered a save that is bound to fail.
    if (!manager.can_save(&error)) {
        qCInfo(lcStores) << "not offering to save a login: the password store cannot be used:" << error;
        return std::nullopt;
    }
    const PasswordLookup saved = manager.get_password(origin, username);
    if (saved.status == PasswordLookup::Status::Found && saved.password == password)
        return std::nullopt;
    // With "old" saved and "new" submitted, the offer is an update. When nothing could be read for
    // that user, it is an offer for a new login.
    return LoginOffer{origin, username, password, saved.status == PasswordLookup::Status::Found};
}
