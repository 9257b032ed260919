#pragma once

#include <QIcon>
#include <QWebEngineView>

class QWebEngineProfile;

class AdvancedWebView : public QWebEngineView
{
    Q_OBJECT

public:
    // Without a profile the view's page is on the default profile.
    explicit AdvancedWebView(QWebEngineProfile *profile = nullptr, QWidget *parent = nullptr);

    void on_icon_changed(const QIcon &icon);
    QIcon favicon() const;

signals:
    void faviconChanged(const QIcon &icon);
    // The page opened a new window (a target=_blank link, window.open) into
    // `view`, which is on the same profile and waits for someone to show it
    // as the `type` the page asked for.
    void newViewCreated(AdvancedWebView *view, QWebEnginePage::WebWindowType type);

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;

private:
    QIcon stored_icon;
};
