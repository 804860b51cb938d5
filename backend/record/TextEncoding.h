#pragma once
// UTF-8 and UTF-16 conversions for the record's decoders. Invalid input never fails: each maximal
// invalid UTF-8 subsequence and each lone UTF-16 surrogate becomes U+FFFD.

#include <string>
#include <string_view>

namespace Corvel {

class TextEncoding {
public:
    // The text unchanged when it is valid UTF-8, else with invalid sequences replaced.
    static std::string SanitizeUtf8(std::string_view bytes);
    static std::u16string Utf8ToUtf16(std::string_view text);
    static std::string Utf16ToUtf8(std::u16string_view text);
    static bool IsValidUtf8(std::string_view bytes);
    static void AppendUtf8(std::string& out, char32_t codePoint);
};

}  // namespace Corvel
