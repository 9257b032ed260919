// A site behind HTTP authentication: the "Sign in" dialog, exactly the
// credentials the user typed, the server's own page on Cancel, and saved
// logins filling the dialog.
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "page_requests/sign_in_dialog.h"
#include "stores/enhanced_password_manager.h"
#include "stores/password_bar.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QPushButton>
#include <QWebEngineView>

#include <functional>

using testsupport::OpenWindow;

namespace {

constexpr int web_timeout = 30000;

// The Authorization header of every request for /basic-auth, "" for none.
QStringList authorizations(const testsupport::TestServer &server)
{
    // In the order the server recorded them, so a test can compare the whole exchange: a first try
    // without credentials followed by one with them reads as an empty string and then "Basic …".
    QStringList sent;
    for (const testsupport::RecordedRequest &request : server.requests()) {
        if (request.path != "/basic-auth")
            continue;
        const auto header = request.headers.find("Authorization");
        sent << (header == request.headers.end() ? QString() : QString::fromStdString(header->second));
    }
    return sent;
}

// The header that HTTP Basic authentication prescribes. For "user" and "pass" it is "Basic
// dXNlcjpwYXNz", the Base64 form of "user:pass".
QString basic(const QString &user, const QString &password)
{
    return QStringLiteral("Basic ") + QString::fromLatin1((user + QLatin1Char(':') + password).toUtf8().toBase64());
}

QString page_title(TarnelBrowser *window)
{
    return window->current_web_view()->title();
}

// Copies of the texts, because the dialog may be gone by the time the test compares them.
struct SeenDialog
{
    QString title;
    QString message;
    QString username;
    QString password;
};

// Answers the next "Sign in" dialog: types the credentials and signs in, or
// cancels when `username` is null; notes what the dialog showed first. The
// dialog that may follow is expected (`then`) before this one is answered.
void answer_sign_in(SeenDialog *seen, const QString &username = QString(), const QString &password = QString(),
                    const std::function<void()> &then = {})
{
    // Captures by value: the handler runs after this function has returned, when its parameters no
    // longer exist. `seen` is copied as a pointer, so the SeenDialog behind it must live until the
    // dialog was answered.
    testsupport::when_modal_shows("SignInDialog", [=](QWidget *widget) {
        if (then)
            then();
        // The cast is unchecked and rests on the class name given to when_modal_shows().
        auto *dialog = static_cast<SignInDialog *>(widget);
        *seen = {dialog->windowTitle(), dialog->message->text(), dialog->username_field->text(),
                 dialog->password_field->text()};
        // Null and empty differ here: an empty name that is not null goes on to the typing below
        // and signs in.
        if (username.isNull()) {
            QTest::mouseClick(dialog->cancel_button, Qt::LeftButton);
            return;
        }
        // The field may already hold a saved login, and typing would add to it.
        dialog->username_field->clear();
        QTest::keyClicks(dialog->username_field, username);
        dialog->password_field->clear();
        QTest::keyClicks(dialog->password_field, password);
        QTest::mouseClick(dialog->sign_in_button, Qt::LeftButton);
    });
}

}  // namespace

class SignInTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testsupport::store_home_page(QUrl(QStringLiteral("about:blank")));
    }

    void signing_in_sends_exactly_what_was_typed_once_and_offers_to_save_it()
    {
        testsupport::TestServer server;
        OpenWindow window;
        SeenDialog seen;
        // Set up ahead of the load, because the dialog opens while the test is waiting for the
        // title.
        answer_sign_in(&seen, testsupport::basic_auth_user, testsupport::basic_auth_password);
        window->current_web_view()->load(server.url(QStringLiteral("/basic-auth")));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("Signed In"), web_timeout);

        QCOMPARE(seen.title, QStringLiteral("Sign in"));
        // The user must be able to tell who asks: the message names the host with its port, and
        // the next check looks for the realm the server sent.
        QVERIFY2(seen.message.contains(QStringLiteral("127.0.0.1:%1").arg(server.port())), qPrintable(seen.message));
        QVERIFY2(seen.message.contains(QStringLiteral("Tarnel Test")), qPrintable(seen.message));
        // Comparing the whole list rules out repeats. The first request carried no credentials and
        // was challenged; the second carried those typed.
        QCOMPARE(authorizations(server),
                 (QStringList{QString(), basic(testsupport::basic_auth_user, testsupport::basic_auth_password)}));

        QTRY_VERIFY_WITH_TIMEOUT(window->password_bar->isVisible(), web_timeout);
        QCOMPARE(window->password_bar->question()->text(),
                 QStringLiteral("Save password for 127.0.0.1:%1?").arg(server.port()));
    }

    // Cancel gives the server's answer to a visitor without credentials,
    // and nothing is ever sent in their place.
    void cancel_shows_the_servers_page_and_sends_nothing()
    {
        testsupport::TestServer server;
        OpenWindow window;
        SeenDialog seen;
        answer_sign_in(&seen);
        window->current_web_view()->load(server.url(QStringLiteral("/basic-auth")));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("Sign-in needed"), web_timeout);
        QCOMPARE(seen.title, QStringLiteral("Sign in"));
        // Leaves time for a late second request, which the next comparison would then show.
        QTest::qWait(500);
        // One entry that is empty: a single request, without an Authorization header.
        QCOMPARE(authorizations(server), QStringList{QString()});
    }

    // A wrong password asks again; only what the user typed is ever sent.
    void a_wrong_password_asks_again()
    {
        testsupport::TestServer server;
        OpenWindow window;
        SeenDialog first;
        SeenDialog second;
        // The second handler is put in place while the first dialog is still open, so it is ready
        // when the wrong password brings up the next one. Having no name, it cancels.
        answer_sign_in(&first, testsupport::basic_auth_user, QStringLiteral("wrong"),
                       [&second] { answer_sign_in(&second); });
        window->current_web_view()->load(server.url(QStringLiteral("/basic-auth")));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("Sign-in needed"), web_timeout);
        QCOMPARE(second.title, QStringLiteral("Sign in"));
        // Two requests for two dialogs: cancelling the second sent nothing more.
        QCOMPARE(authorizations(server),
                 (QStringList{QString(), basic(testsupport::basic_auth_user, QStringLiteral("wrong"))}));
        // The server turned this password down, so there is nothing worth saving.
        QVERIFY(!window->password_bar->isVisible());
    }

    // A page that asks for a sign-in again and again gets one dialog at a
    // time; after two cancels it is refused unasked until the user acts on it.
    void a_page_that_keeps_asking_is_asked_twice_then_refused()
    {
        testsupport::TestServer server;
        // Asks again every 300 ms whether or not the last request was answered. The fixed height
        // gives the later click on the body something to hit.
        server.add_page("/asking", "<html><head><title>Asking</title></head><body style=\"height: 400px\">"
                                   "<script>setInterval(() => fetch('/basic-auth'), 300)</script></body></html>");
        OpenWindow window;
        testsupport::DialogRefuser dialogs("SignInDialog", 500);
        window->current_web_view()->load(server.url(QStringLiteral("/asking")));
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown(), 2, web_timeout);
        // Time for about six more requests at 300 ms each, all of which have to pass without a
        // dialog.
        QTest::qWait(2000);
        QCOMPARE(dialogs.shown(), 2);
        // Shows that the page did keep asking; with a page gone quiet, the count of two dialogs
        // would mean nothing.
        QVERIFY(authorizations(server).size() > 4);
        QCOMPARE(authorizations(server).filter(QStringLiteral("Basic")), QStringList());

        QVERIFY(testsupport::click_element(window->current_web_view(), QStringLiteral("document.body")));
        // A click on the page counts as the user acting on it, so the next request may ask again.
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown(), 3, web_timeout);
    }

    // A proxy that asks for a password is asked about in the same dialog.
    void a_proxy_that_asks_gets_the_dialog()
    {
        testsupport::TestServer proxy;
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                         quint16(proxy.port())));
        // The proxy holds for the whole application. The guard clears it even when a failed check
        // returns early, so the tests that follow do not go through it.
        const auto no_proxy_after = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); });
        OpenWindow window;
        SeenDialog seen;
        answer_sign_in(&seen, testsupport::basic_auth_user, testsupport::basic_auth_password);
        // Names under .test are reserved and do not resolve on the public network, so this page
        // can come only through the proxy.
        window->current_web_view()->load(QUrl(QStringLiteral("http://proxied.tarnel.test/proxied")));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("Through the Proxy"), web_timeout);
        QVERIFY2(seen.message.contains(QStringLiteral("proxy 127.0.0.1")), qPrintable(seen.message));
        QVERIFY2(seen.message.contains(QStringLiteral("Tarnel Proxy")), qPrintable(seen.message));
        // An offer to save would come a little after the page, so its absence is checked after a
        // pause.
        QTest::qWait(500);
        QVERIFY(!window->password_bar->isVisible());
    }

    // A private window uses the saved login but never offers to keep one.
    void a_saved_login_fills_the_dialog_and_private_windows_offer_nothing()
    {
        testsupport::TestServer server;
        // Logins are kept by origin, port included, so this has to match the address loaded below.
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        EnhancedPasswordManager passwords;
        QString error;
        QVERIFY2(passwords.save_password(origin, testsupport::basic_auth_user, testsupport::basic_auth_password, &error),
                 qPrintable(error));

        OpenWindow window(true);
        SeenDialog seen;
        // Signs in without typing, so reaching "Signed In" shows that the filled fields were
        // really used. Capturing by reference works because the test waits below while its locals
        // are alive.
        testsupport::when_modal_shows("SignInDialog", [&](QWidget *widget) {
            auto *dialog = static_cast<SignInDialog *>(widget);
            seen = {dialog->windowTitle(), dialog->message->text(), dialog->username_field->text(),
                    dialog->password_field->text()};
            QTest::mouseClick(dialog->sign_in_button, Qt::LeftButton);
        });
        window->current_web_view()->load(server.url(QStringLiteral("/basic-auth")));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("Signed In"), web_timeout);
        QCOMPARE(seen.username, testsupport::basic_auth_user);
        QCOMPARE(seen.password, testsupport::basic_auth_password);
        QTest::qWait(500);
        QVERIFY(!window->password_bar->isVisible());
    }
};

TARNEL_TEST_MAIN(SignInTest)
#include "tst_sign_in.moc"
