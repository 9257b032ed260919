#include "browsing/page_asks.h"

#include <QWebEnginePage>

namespace {

// A link to another program is asked about once; a print dialog or a
// sign-in is a page's to repeat once, as a user who cancelled by mistake
// may want it back.
int refusals_to_quiet(PageAsks::Kind kind)
{
    return kind == PageAsks::Kind::hand_over ? 1 : 2;
}

}  // namespace

PageAsks &PageAsks::of(QWebEnginePage *page)
{
    if (auto *asks = page->findChild<PageAsks *>(QString(), Qt::FindDirectChildrenOnly))
        return *asks;
    return *new PageAsks(page);
}

PageAsks::PageAsks(QWebEnginePage *page)
    : QObject(page),
      page(page)
{
}

bool PageAsks::open(Kind kind)
{
    State &state = states[std::size_t(kind)];
    if (state.open)
        return false;
    if (state.refusals >= refusals_to_quiet(kind)) {
        if (!UserInput::instance().acted_since(page, state.last_refusal))
            return false;
        state.refusals = 0;
    }
    state.open = true;
    return true;
}

void PageAsks::answered(Kind kind, bool refused)
{
    State &state = states[std::size_t(kind)];
    state.open = false;
    if (!refused) {
        state.refusals = 0;
        return;
    }
    ++state.refusals;
    state.last_refusal = UserInput::instance().now();
}
