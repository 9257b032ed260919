#pragma once

#include <QString>

// Where the browser keeps its files. The names depend on the application
// identity, which must be set before any of these is asked for.
QString app_data_folder();
QString web_cache_folder();
QString download_folder();
