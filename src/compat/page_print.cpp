/*
 * Starts printing a view's page and passes on the result, with the printer held by the callback
 * because printing goes on after the call returns.
 */
#include "compat/page_print.h"

#include <QPrinter>
#include <QWebEngineView>
#include <QtGlobal>

void print_shown_page(QWebEngineView *view, std::shared_ptr<QPrinter> printer, std::function<void(bool)> done)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // The lambda needs its own connection to undo it, before connect() has returned one, hence the
    // shared holder. Undone, it does not answer the view's next print.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(view, &QWebEngineView::printFinished, view,
                                   [connection, printer, done = std::move(done)](bool printed) {
        QObject::disconnect(*connection);
        done(printed);
    });
    view->print(printer.get());
#else
    // Taken before the call, since the lambda's move may empty `printer` before the other argument
    // is read.
    QPrinter *target = printer.get();
    view->page()->print(target, [printer = std::move(printer), done = std::move(done)](bool printed) { done(printed); });
#endif
}
