#pragma once

#include <QString>

// Reads of the Settings store at the moment of use, each with the default of
// its read site, so a value saved in one window reaches every other window at
// its next use.
QString default_home_page();
QString stored_home_page();
QString stored_search_engine();
QString stored_custom_search();
// The folder downloads go to: the chosen one, else the desktop's.
QString stored_download_folder();
