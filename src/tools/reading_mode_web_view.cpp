/*
 * Loads an address and, once the first load ends, runs the extraction script in that page and
 * shows the HTML it returns in place of the page. Showing the result is itself a load in the same
 * view, so extraction listens for one finished load only. The view can also hold the tab's former
 * view, which stays its child until it is taken back.
 */
#include "tools/reading_mode_web_view.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <memory>

ReadingModeWebView::ReadingModeWebView(const QString &original_url, QWebEngineProfile *profile, QWidget *parent)
    : QWebEngineView(parent)
    , original_url(original_url)
{
    setPage(new QWebEnginePage(profile, this));
}

void ReadingModeWebView::extract_readable_content()
{
    // The article's document has to be in this page before the script runs.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &QWebEngineView::loadFinished, this, [this, connection](bool) {
        // Without this, the setHtml in apply_reading_mode would finish a load too and run the
        // script on its own output, again and again.
        disconnect(*connection);
        QPointer<ReadingModeWebView> self(this);
        page()->runJavaScript(reading_mode_script(), QWebEngineScript::MainWorld, [self](const QVariant &result) {
            // Nothing comes back from a page that goes away with its view.
            if (result.isValid() && self)
                self->apply_reading_mode(result);
        });
    });
    load(QUrl(original_url));
}

void ReadingModeWebView::apply_reading_mode(const QVariant &result)
{
    const QString document = result.toString();
    // With an empty result the loaded page simply stays on show.
    if (!document.isEmpty())
        setHtml(document, QUrl(original_url));
}

void ReadingModeWebView::keep_replaced_view(QWebEngineView *view)
{
    replaced_view = view;
    view->setParent(this);
    // Hiding comes before discarding, because Qt WebEngine refuses to discard a visible page.
    view->hide();
    view->page()->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
}

QWebEngineView *ReadingModeWebView::take_replaced_view()
{
    QWebEngineView *view = replaced_view;
    // Clearing the pointer makes a second call return null.
    replaced_view = nullptr;
    if (view) {
        // Without a parent the view no longer dies with this one; the caller owns it from here.
        view->setParent(nullptr);
        view->page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    }
    return view;
}

QString reading_mode_script()
{
    // The selectors are tried in order and the first match wins, so an article element beats
    // .post-content. The fallback strips a clone of the body, not the body itself.
    return QStringLiteral(R"JS((function() {
    var candidates = ['article', '.post-content', '.article-content', '[role="main"]'];
    var article = null;
    for (var i = 0; i < candidates.length && !article; i++)
        article = document.querySelector(candidates[i]);
    if (!article) {
        article = document.body.cloneNode(true);
        ['nav', 'header', 'footer', 'aside', 'script', 'style',
         '.navbar', '.header', '.footer', '.sidebar', '.advertisement'].forEach(function(selector) {
            article.querySelectorAll(selector).forEach(function(element) {
                element.parentNode.removeChild(element);
            });
        });
    }
    var title = document.title;
    return '<!DOCTYPE html>'
        + '<html><head><meta charset="UTF-8">'
        + '<title>' + title + '</title>'
        + '<style>'
        + 'body { font-family: Arial, sans-serif; line-height: 1.6; max-width: 800px; margin: 0 auto; padding: 20px; color: #333; }'
        + 'h1, h2, h3 { color: #222; }'
        + 'img { max-width: 100%; height: auto; }'
        + 'a { color: #0066cc; }'
        + '</style>'
        + '</head><body>'
        + '<h1>' + title + '</h1>'
        + article.innerHTML
        + '</body></html>';
})())JS");
}
