#pragma once
// Tokenizer of the own JSON form. Works on UTF-16 code units, so positions in error messages count
// code units. Comments (/* */ and //) are skipped in both modes; lenient mode also reads 0x hex
// integers.

#include "backend/record/JSONToken.h"

#include <optional>
#include <string>
#include <string_view>

namespace Corvel {

class JSONTokenizer {
public:
    // Characters shown on each side of the error position; the text can hold secrets (the client
    // key), so an error never carries the whole input.
    static constexpr int ERROR_EXCERPT_RADIUS = 16;

    JSONTokenizer(std::string_view text, bool strict);

    // The next token, or nothing at the end of the input. Throws BrivoJSONParseError.
    std::optional<JSONToken> getNextToken();

    // Throws BrivoJSONParseError with `message` at the current position.
    [[noreturn]] void parseError(const std::string& message) const;

    int Position() const { return loc; }

private:
    char16_t nextChar();
    void skipIgnored();
    void skipWhite();
    void skipComments();
    JSONToken readString();
    JSONToken readNumber();
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    static bool isHexDigit(char16_t c) {
        return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }
    static bool isWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    // The current character as UTF-8 for messages; empty at the end of the input.
    std::string chText() const;
    // Reads `count` more characters after `first` for a literal word.
    std::string readWord(char first, int count);

    std::u16string jsonString;
    int loc = 0;          // index of the next character to read
    char16_t ch = 0;      // current character; 0 at the end
    bool atEnd = false;   // the input is exhausted (a NUL inside the text is a character)
    bool strict;
};

}  // namespace Corvel
