#include "protection/enhanced_url_interceptor.h"

#include "protection/security_manager.h"

#include <QWebEngineProfile>

EnhancedURLInterceptor::EnhancedURLInterceptor(
    std::shared_ptr<const SecurityManager> security_manager, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , security_manager(std::move(security_manager))
{
}

void EnhancedURLInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (security_manager->should_block_request(info.requestUrl()))
        info.block(true);
}

void install_request_interceptor(QWebEngineProfile *profile,
                                 std::shared_ptr<const SecurityManager> security_manager)
{
    const auto replaced = profile->findChildren<EnhancedURLInterceptor *>(
        QString(), Qt::FindDirectChildrenOnly);
    profile->setUrlRequestInterceptor(
        new EnhancedURLInterceptor(std::move(security_manager), profile));
    // The engine calls interceptors on this thread, so once replaced an
    // interceptor is no longer in use when control returns to the event loop.
    for (EnhancedURLInterceptor *old : replaced)
        old->deleteLater();
}
