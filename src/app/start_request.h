#pragma once

#include <vector>

class TarnelBrowser;
struct StartRequest;

// The first start: the windows of the session (or the home page) with what
// the command line asked for, built and not yet shown.
std::vector<TarnelBrowser *> open_start(const StartRequest &request);

// A later start handed its request over: its addresses open as tabs of the
// browser's last active window, or in a new window (private when asked, and
// whenever the request names no address).
void open_in_running_browser(const StartRequest &request);
