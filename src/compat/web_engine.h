#pragma once

// The few engine calls that Qt 6 renamed or moved, under one name for both.
#include <QList>
#include <QString>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QtGlobal>

// The view that shows `page`, if any.
inline QWebEngineView *view_of(const QWebEnginePage *page)
{
    if (!page)
        return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QWebEngineView::forPage(page);
#else
    return qobject_cast<QWebEngineView *>(page->view());
#endif
}

inline QList<QWebEngineScript> scripts_named(const QWebEngineScriptCollection &scripts, const QString &name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return scripts.find(name);
#else
    return scripts.findScripts(name);
#endif
}

// The engine's code for a certificate error (net::ERR_CERT_*) and its text.
inline int certificate_error_code(const QWebEngineCertificateError &error)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return int(error.type());
#else
    return int(error.error());
#endif
}

inline QString certificate_error_text(const QWebEngineCertificateError &error)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return error.description();
#else
    return error.errorDescription();
#endif
}
