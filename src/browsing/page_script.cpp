/*
 * Adds the script to this one page's collection, so other pages of the profile do not get it, and
 * a document already loaded runs without it.
 */
#include "browsing/page_script.h"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

void add_main_world_script(QWebEnginePage *page, const QString &name, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source);
    page->scripts().insert(script);
}
