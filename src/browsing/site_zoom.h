#pragma once

#include <QString>

#include <optional>

// The zoom level the user chose for a site (a host), kept in the Settings
// store, one key per host in the group "site_zoom". Addresses without a host
// (files, inline pages) have none.
std::optional<double> stored_site_zoom(const QString &host);
// Keeps `factor` for the host; the normal size, 1.0, removes its entry.
void store_site_zoom(const QString &host, double factor);

// A zoom factor as the status bar shows it: "110 %".
QString zoom_text(double factor);
