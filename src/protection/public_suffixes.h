#pragma once

#include <string>
#include <string_view>

// The registrable domain ("eTLD+1") of a lower-case ASCII host, by the public
// suffix list that the system provides; without it, the last two labels. An
// address by IP, a single label or a public suffix itself is its own domain.
// Safe to call from any thread.
// The result is the end of `host` itself.
std::string_view registrable_domain(std::string_view host);
