#pragma once

#include <QWebEngineUrlRequestInfo>

#include <cstdint>

// The kind of request the filter lists name (one of filter_type) for the
// engine's resource type; a request to a "ws:" or "wss:" address is a
// websocket whatever the engine calls it.
std::uint32_t filter_type_of(QWebEngineUrlRequestInfo::ResourceType type, const QUrl &url);
