#pragma once

#include <QUrl>

#include <optional>
#include <string>
#include <vector>

// The address without the query parameters named ("name"; "" for every one;
// "~name" for every one but that), as "$removeparam" rules name them; none
// when it has none of them.
std::optional<QUrl> without_params(const QUrl &url, const std::vector<std::string> &params);
