#pragma once

#include <QWidget>
#include <QtGlobal>

// Gives a bar that changes with every page load (the toolbar, the tab bar,
// the status bar) a window of its own, so that its repaint does not go
// through the pages' GL compositing of the whole window. Qt 6 composes the
// whole window through one graphics context, which cannot draw into such a
// window, so there the bar stays part of it.
inline void paint_apart(QWidget *bar)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    bar->setAttribute(Qt::WA_NativeWindow);
#else
    Q_UNUSED(bar);
#endif
}
