/*
 * Passes the script's calls on as signals with the same arguments, keeping no state and checking
 * nothing.
 */
#include "stores/password_bridge.h"

void PasswordBridge::form_found(const QString &origin)
{
    emit formFound(origin);
}

void PasswordBridge::submitted(const QString &origin, const QString &username, const QString &password)
{
    emit loginSubmitted(origin, username, password);
}

void PasswordBridge::user_acted(const QString &origin)
{
    emit userActed(origin);
}
