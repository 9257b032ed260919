#pragma once

#include <QPointer>
#include <QWebEngineView>

class QWebEngineProfile;

// Shows a page as a plain article: it loads the page, runs the extraction
// script on it once, and shows the document the script builds, with the
// page's address as base URL so relative links and images still resolve.
class ReadingModeWebView : public QWebEngineView
{
    Q_OBJECT

public:
    // The view's page is made on `profile`, so a private window's reading
    // view keeps nothing on disk either.
    ReadingModeWebView(const QString &original_url, QWebEngineProfile *profile, QWidget *parent = nullptr);

    void extract_readable_content();
    void apply_reading_mode(const QVariant &result);

    // The tab's own view waits, owned by the reading view, to be shown again
    // when the user leaves reading mode. Meanwhile its page is discarded: it
    // keeps its history but runs nothing, and it reloads when it comes back.
    void keep_replaced_view(QWebEngineView *view);
    QWebEngineView *take_replaced_view();
    const QWebEngineView *replaced() const { return replaced_view; }

    const QString original_url;

private:
    QPointer<QWebEngineView> replaced_view;
};

// The script that picks the article and returns the reading document.
QString reading_mode_script();
