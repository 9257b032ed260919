#pragma once

#include <QString>

class QUrl;
class TarnelBrowser;

namespace testsupport {

class TestServer;

// Login pages on the test server:
//   /login            a form with #user and #pass, sent (POST) to /welcome
//   /welcome          the page after signing in
//   /script-login     #user and #pass outside a form; #go leaves for /welcome
//                     from the page's script, with nothing submitted
//   /unseen-logins    /login, then login forms the user cannot see: #clipped,
//                     #covered, #faint (5x5 px at opacity 0.11), #below (far
//                     below the fold); the page's allPasswords() gives what its
//                     password fields hold, and window.readByPage what they
//                     held 0.5 s after the page was parsed
//   /scripted-submit  a form whose #go button fills in values of the page's
//                     choosing and sends it from the page's script
//   /login-reporting  /login that posts "pass=…;user=…" to its parent when
//                     sent the message "report"
//   /framed           /login in a frame of its own site (#own), /login-reporting
//                     in a frame of localhost (#other), and login forms the user
//                     cannot see: #none, #invisible, #offscreen, #tiny; what the
//                     other frame reports lands in window.reported
void add_login_pages(TestServer &server);

// Clicks the field with the id `field` in the current tab and types `text`
// over what it held.
void type_into(TarnelBrowser *window, const QString &field, const QString &text);

// Signs in on the login page the window's current tab shows, as a person
// does: clicks each field, types into it, presses Return in the password;
// returns once the page it was sent to (/welcome) shows.
void type_login(TarnelBrowser *window, const QString &username, const QString &password);

// Loads `address` in the current tab, then signs in there.
void sign_in(TarnelBrowser *window, const QUrl &address, const QString &username, const QString &password);

}  // namespace testsupport
