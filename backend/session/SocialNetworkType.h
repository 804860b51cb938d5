#pragma once
// SocialNetworkType: the codes of the social networks a profile may come from.

#include <string>
#include <string_view>

namespace Corvel::Social {

class SocialNetworkType {
public:
    static constexpr const char* VK = "VK";
    static constexpr const char* MM = "MM";
    static constexpr const char* OD = "OD";
    static constexpr const char* FB = "FB";
    static constexpr const char* UNKNOWN = "__";

    // The code in upper case when it is one of the four known ones, otherwise UNKNOWN.
    static std::string GetCorrectValue(std::string_view code);
};

}  // namespace Corvel::Social
