#pragma once

#include <QString>
#include <QWebEnginePage>

class QWebEngineView;

// What a person is told of a page whose process ended: the reason in plain
// words, or an empty text for a normal end, which needs no page.
QString crash_reason(QWebEnginePage::RenderProcessTerminationStatus status);

// The page shown in place of a crashed one, titled "This tab crashed", with
// the reason, the address and a "Reload" link to it. The address is escaped.
QString crash_page_html(const QString &address, const QString &reason);

// Puts the crash page into `view` for its address, unless what crashed was
// the crash page itself: a page that cannot even show that is left alone,
// so nothing goes round in a loop.
void show_crash_page(QWebEngineView *view, QWebEnginePage::RenderProcessTerminationStatus status);
