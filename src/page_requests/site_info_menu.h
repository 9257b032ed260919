#pragma once

#include <QMenu>

class QUrl;
class SitePermissions;

// What the security indicator's click shows: whether the connection to the
// site is secure, and the decisions remembered for it, each with a way to
// reset it (the site asks again next time).
class SiteInfoMenu : public QMenu
{
    Q_OBJECT

public:
    SiteInfoMenu(SitePermissions &decisions, const QUrl &address, bool accepted_certificate, QWidget *parent);
};
