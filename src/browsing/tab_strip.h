#pragma once

#include <QTabBar>
#include <QTabWidget>

class QToolButton;

// The window's tab strip. Each tab's close button is the browser's own, with
// an icon that shows in every theme. Tabs can be dragged to another place;
// a middle click closes a tab, a double click on the free part of the bar
// asks for a new tab, and a tab's context menu is asked for with its index.
// A tab whose page plays sound shows a speaker button that mutes it, one
// whose page captures shows a sign that stops it; a sleeping tab is dimmed. A tab dragged and let go well away from the strip
// is asked to leave it, for a new window or another window's strip.
class TabStrip : public QTabWidget
{
    Q_OBJECT

public:
    explicit TabStrip(QWidget *parent = nullptr);

    // Shows the speaker of a tab whose page plays sound or is muted.
    void show_audio(int index, bool audible, bool muted);
    // Shows that the tab's page uses the camera, microphone or screen, with
    // `text` as its tool tip; an empty text takes the sign away.
    void show_capture(int index, const QString &text);
    // Dims a sleeping tab.
    void show_asleep(int index, bool asleep);
    bool is_shown_asleep(int index) const;

signals:
    void newTabRequested();
    void tabMenuRequested(int index, const QPoint &global_position);
    void muteToggleRequested(int index);
    void captureStopRequested(int index);
    void tabDraggedOut(int index, const QPoint &global_position);

protected:
    void tabInserted(int index) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int index_of_button(const QObject *button, QTabBar::ButtonPosition side) const;
    QToolButton *sign(int index, const QString &name, bool wanted, void (TabStrip::*clicked)(int));
    void place_signs(int index, QWidget *signs);

    bool pressed_on_tab = false;
};
