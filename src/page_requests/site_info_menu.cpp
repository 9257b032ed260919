/*
 * Builds the whole menu in its constructor: the site's name, a line about the connection, then one
 * reset action for each remembered decision. The list is read once, so later changes do not show
 * in an open menu; it deletes itself on closing.
 */
#include "page_requests/site_info_menu.h"

#include "page_requests/permission_texts.h"
#include "page_requests/site_permissions.h"

#include <QUrl>

namespace {

QString connection_text(const QUrl &address, bool accepted_certificate)
{
    // The scheme is tested first, so an accepted certificate matters for https alone.
    if (address.scheme() != QLatin1String("https"))
        return QObject::tr("The connection to this site is not secure");
    if (accepted_certificate)
        return QObject::tr("Not secure: you accepted a certificate this browser does not trust");
    return QObject::tr("The connection to this site is secure");
}

}  // namespace

SiteInfoMenu::SiteInfoMenu(SitePermissions &decisions, const QUrl &address, bool accepted_certificate,
                           QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("SiteInfoMenu"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QString origin = permission_origin(address);
    addSection(site_name(origin));
    addAction(connection_text(address, accepted_certificate))->setEnabled(false);
    addSeparator();
    const std::vector<SiteDecision> remembered = decisions.all(origin);
    if (remembered.empty())
        addAction(tr("No permissions remembered for this site"))->setEnabled(false);
    for (const SiteDecision &decision : remembered) {
        const QString text = tr("Reset %1 (%2)")
                                 .arg(permission_title(decision.permission),
                                      decision.allowed ? tr("allowed") : tr("blocked"));
        // The decision is copied because the loop's vector is gone by the time of a click; the
        // store is held by reference and must outlive the menu.
        addAction(text, this, [&decisions, decision] { decisions.forget(decision.origin, decision.permission); });
    }
}
