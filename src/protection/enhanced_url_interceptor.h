#pragma once

#include <QWebEngineUrlRequestInterceptor>

class CompiledFilter;
class QWebEngineProfile;
class SecurityManager;

// Blocks every request that the block lists name (the process's shared lists,
// as they are at the moment of the request) and counts it for its page, takes
// tracking parameters the lists name off addresses, marks requests with
// "DNT: 1" when the user asks, and tries plain-HTTP pages over HTTPS first,
// each as the protection switches and the sites' own switch say.
class EnhancedURLInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    // `private_window`: whose choices of sites to filter apply.
    explicit EnhancedURLInterceptor(QObject *parent = nullptr, bool private_window = false);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    bool clean_address(QWebEngineUrlRequestInfo &info, const CompiledFilter &filter, const QUrl &page);

    const bool private_window;
};

// The interceptor's whole question about a request: the dangerous hosts and
// plain rules, then the filter lists (each when read yet), as the user's
// protection switches say; `lists` false leaves out every block list but the
// dangerous hosts (the user turned blocking off for the page's site).
bool is_request_blocked(const SecurityManager *manager, const CompiledFilter *filter, const QUrl &url,
                        QWebEngineUrlRequestInfo::ResourceType type, const QUrl &first_party, const QUrl &initiator,
                        bool lists = true);

// Installs the interceptor on the profile unless it has it already. The
// profile becomes the interceptor's owner, since it is the one that calls it.
void install_request_interceptor(QWebEngineProfile *profile);

// Applies the user's cookie policy to every cookie the profile sets or sends.
void install_cookie_policy(QWebEngineProfile *profile);
