/*
 * Wraps a web view in a window of its own, with a read-only address line and a security icon above
 * it. Signals from the view and its page drive everything after construction: address, title,
 * icon, size and closing. The window deletes itself on closing, and the view goes with it as its
 * child.
 */
#include "popups/popup_window.h"

#include "app/theme_icon.h"
#include "page_requests/certificate_exceptions.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

// What a pop-up gets when its page names no size.
const QSize usual_size(800, 600);

}  // namespace

PopupWindow::PopupWindow(QWebEngineView *view, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , view(view)
    , address_line(new QLineEdit(this))
    , security(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PopupWindow"));
    address_line->setReadOnly(true);
    // Focus by click still lets the address be selected and copied, while Tab passes it by.
    address_line->setFocusPolicy(Qt::ClickFocus);
    security->setPixmap(indicator_pixmap(QStringLiteral("security-low")));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(security);
    bar->addWidget(address_line);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(view, 1);

    connect(view, &QWebEngineView::urlChanged, address_line,
            [this](const QUrl &url) { address_line->setText(url.toString()); });
    connect(view, &QWebEngineView::titleChanged, this, &QWidget::setWindowTitle);
    // Back to low at every start, so the icon of the previous page does not stand beside one still
    // loading.
    connect(view, &QWebEngineView::loadStarted, security,
            [this] { security->setPixmap(indicator_pixmap(QStringLiteral("security-low"))); });
    connect(view, &QWebEngineView::loadFinished, security, [this](bool ok) {
        // A failed load keeps the low icon. The member is named through this because plain view
        // would mean the constructor's parameter, which is not captured.
        if (ok)
            security->setPixmap(indicator_pixmap(page_security_icon(this->view->page())));
    });
    connect(view->page(), &QWebEnginePage::geometryChangeRequested, this, &PopupWindow::take_size);
    connect(view->page(), &QWebEnginePage::windowCloseRequested, this, &QWidget::close);

    // The bar's height is added so that the page itself gets the usual size.
    resize(usual_size.width(), usual_size.height() + bar->sizeHint().height());
    if (owner)
        move(owner->window()->geometry().center() - rect().center());
    show();
}

// The page names the size of its own area; the address line comes on top.
void PopupWindow::take_size(const QRect &asked)
{
    const QRect room = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // What the window holds besides the page: 30 for a height of 630 with a view of 600.
    const int above = height() - view->height();
    // A width or height of zero or less keeps the present one. With 30 above, a request for 500 by
    // 400 makes the window 500 by 430.
    const QSize wanted(asked.width() > 0 ? asked.width() : width(),
                       asked.height() > 0 ? asked.height() + above : height());
    const QSize size = wanted.boundedTo(room.size());
    resize(size);
    // Moved up by the bar, so the page's area lands where it asked: y 100 puts the window at 70.
    const QRect placed(asked.topLeft() - QPoint(0, above), size);
    // A place that is even partly off the screen is ignored, and the window stays where it is.
    if (room.contains(placed))
        move(placed.topLeft());
}
