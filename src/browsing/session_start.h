#pragma once

#include <vector>

class TarnelBrowser;

// The ordinary windows a start opens, built and not yet shown: those of the
// last session when the user restores sessions (the default) and one was
// saved, otherwise one window on the home page. A session file that cannot
// be read never stops the start: it is kept aside and the user is told.
std::vector<TarnelBrowser *> start_windows();
