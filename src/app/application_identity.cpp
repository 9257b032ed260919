/*
 * Gives Qt the application's name, version and organisation; the --version option prints the first
 * two.
 */
#include "app/application_identity.h"

#include <QCoreApplication>

void set_application_identity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tarnel Browser"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("TarnelBrowser"));
}
