/*
 * Maps a network code in any letter case to a known code or UNKNOWN.
 */
#include "backend/session/SocialNetworkType.h"

#include <algorithm>

namespace Corvel::Social {

std::string SocialNetworkType::GetCorrectValue(std::string_view code) {
    std::string upper(code);
    // Changes only a to z, whatever the locale: "fb" gives "FB", while "xx" gives "__".
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c); });
    for (const char* known : {VK, MM, OD, FB})
        if (upper == known) return upper;
    return UNKNOWN;
}

}  // namespace Corvel::Social
