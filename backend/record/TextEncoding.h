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
    // The code point that starts at bytes[i]; i moves past it, or past the maximal invalid
    // subsequence, which gives U+FFFD. bytes[i] must exist.
    static char32_t DecodeUtf8(std::string_view bytes, std::size_t& i);
    // The UTF-16 length of the text (invalid sequences count as one unit each, as U+FFFD).
    static std::size_t Utf16Length(std::string_view bytes);
};

}  // namespace Corvel
