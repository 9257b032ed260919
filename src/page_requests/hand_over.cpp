/*
 * Decides whether an address belongs to another program and passes it to the desktop, with or
 * without a question. hand_over() opens the link without asking if the user has just acted on the
 * page; otherwise PageAsks decides whether a question may be put. Both ways go through a zero
 * timer, so dialogs run from the event loop and not inside the engine's call. The outcome is
 * reported back to PageAsks, which governs later questions.
 */
#include "page_requests/hand_over.h"

#include "browsing/page_asks.h"
#include "browsing/user_input.h"
#include "page_requests/requests_log.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlScheme>

bool is_for_another_program(const QUrl &address)
{
    static const QSet<QString> loaded_here{
        QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("file"),        QStringLiteral("data"),
        QStringLiteral("about"), QStringLiteral("blob"),  QStringLiteral("view-source"), QStringLiteral("qrc"),
        QStringLiteral("ftp"),   QStringLiteral("ws"),    QStringLiteral("wss"),         QStringLiteral("javascript"),
        QStringLiteral("chrome"), QStringLiteral("devtools"), QStringLiteral("filesystem"),
    };
    // The set holds lower-case names, so the scheme is brought to the same form before the lookup.
    const QString scheme = address.scheme().toLower();
    if (scheme.isEmpty() || loaded_here.contains(scheme))
        return false;
    // Schemes registered with the engine are loaded here too; for an unknown one, schemeByName()
    // returns a scheme with an empty name. So "mailto:" gives true unless it has been registered,
    // while "https:" and an address without a scheme give false above.
    return QWebEngineUrlScheme::schemeByName(scheme.toLatin1()).name().isEmpty();
}

QString hand_over_question(const QUrl &address)
{
    return QStringLiteral("This page wants to open a \"%1:\" link with another program on this computer.")
        .arg(address.scheme());
}

namespace {

void open_with_desktop(const QUrl &address, QWidget *window)
{
    if (QDesktopServices::openUrl(address))
        return;
    qCWarning(lcRequests) << "no program opened" << address.scheme() << "links";
    QMessageBox::warning(window, QStringLiteral("Open this link with another program?"),
                         QStringLiteral("No program on this computer opens \"%1:\" links.").arg(address.scheme()));
}

// True when the user chose to open it.
bool ask_to_hand_over(const QUrl &address, QWidget *window)
{
    const QString title = QStringLiteral("Open this link with another program?");
    QMessageBox box(QMessageBox::Question, title, title, QMessageBox::NoButton, window);
    box.setInformativeText(hand_over_question(address));
    QPushButton *open = box.addButton(QStringLiteral("Open"), QMessageBox::AcceptRole);
    // Refusing is the default, so pressing Return at once does not start another program.
    box.setDefaultButton(box.addButton(QStringLiteral("Don't Open"), QMessageBox::RejectRole));
    box.exec();
    // Comparing with "Open" makes every other way of leaving the box a refusal, Escape included.
    if (box.clickedButton() != open)
        return false;
    open_with_desktop(address, window);
    return true;
}

}  // namespace

void hand_over(QWebEnginePage *page, const QUrl &address, QWidget *window)
{
    const QPointer<QWidget> asking_window(window);
    // The question waits until the engine's call has returned: while a
    // dialog runs inside it, the engine could not go on with anything else.
    if (UserInput::instance().just_acted(page)) {
        // The window is the timer's context, so nothing runs if it is destroyed first. The address
        // is copied into the lambda because the caller's reference may be gone by then.
        QTimer::singleShot(0, window, [address, asking_window] { open_with_desktop(address, asking_window); });
        return;
    }
    if (!PageAsks::of(page).open(PageAsks::Kind::hand_over)) {
        qCInfo(lcRequests) << "not asked again: a page's" << address.scheme() << "link while one is asked or refused";
        return;
    }
    // The dialog runs its own event loop, in which the page may be deleted; the QPointer then
    // turns null and no answer is recorded. The last argument of answered() is true for a refusal.
    // A link that was accepted but for which no program was found still counts as opened.
    QTimer::singleShot(0, window, [address, asking_window, page = QPointer<QWebEnginePage>(page)] {
        const bool opened = ask_to_hand_over(address, asking_window);
        if (page)
            PageAsks::of(page).answered(PageAsks::Kind::hand_over, !opened);
    });
}
