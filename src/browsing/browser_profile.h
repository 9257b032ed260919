#pragma once

class QWebEngineProfile;

// The profile of every ordinary tab of every window. It keeps cookies and
// site storage on disk, which Qt's own default profile does not in every Qt
// version. Made on first use.
QWebEngineProfile *browser_profile();

// Ends the profile, which writes what it still holds in memory (cookies,
// site storage) to disk. Only once no page on it is left.
void close_browser_profile();
