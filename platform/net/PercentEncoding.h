#pragma once
// Percent-encoding of a text for a URL's path segment or query value: every byte but the
// unreserved characters (letters, digits, "-", ".", "_", "~") becomes %XX, upper-case hex.

#include <string>
#include <string_view>

namespace Corvel {

std::string PercentEncode(std::string_view text);

}  // namespace Corvel
