#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class CompiledFilter;
class QWebEnginePage;

// Hides a page's ads by the filter lists' element-hiding rules: before each
// navigation of the page or one of its frames, the style sheets for the sites
// it shows are worked out and put into the page as a script of the browser's
// own world, which adopts them into each new document before it first paints.
// The page's scripts neither see nor remove them, and elements added later
// are hidden too.
class PageHiding : public QObject
{
    Q_OBJECT

public:
    explicit PageHiding(QWebEnginePage *page);

    // Called as the page accepts a navigation, before the document is made.
    void navigating(const QUrl &url, bool main_frame);

    // Counts the elements of the main frame's document that are hidden now;
    // `done` is not called when the page ends first.
    void count_hidden(std::function<void(int)> done) const;

private:
    void update_script();
    // Gives the page's renderer the script as it is now, and runs it in the
    // document shown.
    void refresh();
    QString script_source() const;

    QWebEnginePage *const page;
    QUrl top;
    std::shared_ptr<const CompiledFilter> filter;  // the one the sheets were made by
    // The script's entries, as script text, by the top document's host and
    // the frame's ("top frame"; "top " for frames without a host).
    QHash<QString, QString> sites;
};

// The script text of one site's entry: whether the shared generic sheet
// applies, then its own sheet and the generic sheet it uses in its place.
QString hiding_entry(bool generic, const std::string &site_sheet, const std::string &generic_sheet);
// A text as a script's string literal.
QString script_string(const std::string &text);
