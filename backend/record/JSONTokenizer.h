#pragma once
// Tokenizer of the own JSON form. Reads the UTF-8 text where it stands (no copy of the whole input);
// positions in error messages count UTF-16 code units, as the form defines them. Comments (/* */ and
// //) are skipped in both modes; lenient mode also reads 0x hex integers. The text must outlive the
// tokenizer.

#include "backend/record/JSONToken.h"

#include <string>
#include <string_view>

namespace Corvel {

class JSONTokenizer {
public:
    // Characters shown on each side of the error position; the text can hold secrets (the client
    // key), so an error never carries the whole input.
    static constexpr int ERROR_EXCERPT_RADIUS = 16;

    JSONTokenizer(std::string_view text, bool strict);

    // Reads the next token into `token`, reusing its storage; false at the end of the input.
    // Throws BrivoJSONParseError.
    bool readToken(JSONToken& token);

    // A guess, for reserving, of the elements of the array being read from the current character
    // on: the commas at its level before its closing bracket, plus one. Reads at most `budget`
    // bytes and takes them off it (0 when it runs out, which gives 0).
    std::size_t countElementsAhead(std::size_t& budget) const;

    // Throws BrivoJSONParseError with `message` at the current position.
    [[noreturn]] void parseError(const std::string& message) const;

    // Index, in UTF-16 code units, of the next character to read.
    int Position() const;

private:
    char32_t nextChar();
    void skipIgnored();
    void skipWhite();
    void skipComments();
    void readString(BrivoValue& out);
    void readNumber(BrivoValue& out);
    // The number at the current character that the lenient mode's "0x" starts.
    void readHexNumber(BrivoValue& out);
    // The value of a number's text: an int when it is an integer that fits, else a float.
    void numberValue(std::string_view input, bool integer, BrivoValue& out) const;
    // Makes the character at byte `index` the current one.
    void seekTo(std::size_t index);
    static bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
    static bool isHexDigit(char32_t c) {
        return isDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
    }
    static bool isWhiteSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }
    // Reads \uXXXX after the u; the code unit it spells.
    char16_t readHexUnit();
    // The current character as UTF-8 for messages; empty at the end of the input.
    std::string chText() const;
    // Reads `count` more characters after `first` for a literal word.
    std::string readWord(char first, int count);

    std::string_view jsonString;
    std::size_t at = 0;   // byte index of the current character
    std::size_t loc = 0;  // byte index of the next character to read
    char32_t ch = 0;      // current character (a code point); 0 at the end
    bool atEnd = false;   // the input is exhausted (a NUL inside the text is a character)
    bool strict;
};

}  // namespace Corvel
