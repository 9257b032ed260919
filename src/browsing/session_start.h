#pragma once

#include "browsing/session_store.h"

#include <cstddef>
#include <vector>

class TarnelBrowser;

// Each restored tab costs a view, each window far more: a session larger
// than anyone keeps open (or a crafted one) is restored only in part.
constexpr std::size_t most_restored_windows = 10;
constexpr std::size_t most_restored_tabs = 100;

struct SessionCut
{
    std::size_t held = 0;  // tabs the session held
    std::size_t kept = 0;  // tabs left to open
    bool cut = false;      // whether any window or tab was left out
};

// Keeps the first windows and, in order, the first tabs of the session
// within those limits; a window's current tab stays among its kept ones.
SessionCut cut_session(std::vector<WindowState> &windows, std::size_t most_windows = most_restored_windows,
                       std::size_t most_tabs = most_restored_tabs);

// The ordinary windows a start opens, built and not yet shown: those of the
// last session when the user restores sessions (the default) and one was
// saved, otherwise one window on the home page. A session file that cannot
// be read never stops the start: it is kept aside and the user is told; one
// too large to restore whole is restored in part and kept whole beside it.
std::vector<TarnelBrowser *> start_windows();
