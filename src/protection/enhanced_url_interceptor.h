#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include <memory>

class CompiledFilter;
class QWebEngineProfile;
class SecurityManager;

// Blocks every request that the security manager names, marks requests with
// "DNT: 1" when the user asks, and tries plain-HTTP pages over HTTPS first,
// each as the protection switches say. It shares ownership of the manager: a
// profile can go on calling the interceptor after the window that installed
// it has closed, and the lists must still be there.
class EnhancedURLInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit EnhancedURLInterceptor(std::shared_ptr<const SecurityManager> security_manager,
                                    QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    const std::shared_ptr<const SecurityManager> security_manager;
};

// The interceptor's whole question about a request: the dangerous hosts and
// plain rules, then the filter lists (when there is a filter yet), as the
// user's protection switches say.
bool is_request_blocked(const SecurityManager &manager, const CompiledFilter *filter, const QUrl &url,
                        QWebEngineUrlRequestInfo::ResourceType type, const QUrl &first_party, const QUrl &initiator);

// Installs a new interceptor on the profile, replacing the one an earlier tab
// installed. The profile becomes the interceptor's owner, since it is the one
// that calls it, and the replaced interceptor is released.
void install_request_interceptor(QWebEngineProfile *profile,
                                 std::shared_ptr<const SecurityManager> security_manager);

// Applies the user's cookie policy to every cookie the profile sets or sends.
void install_cookie_policy(QWebEngineProfile *profile);
