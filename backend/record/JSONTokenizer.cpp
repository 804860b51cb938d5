#include "backend/record/JSONTokenizer.h"

#include "backend/record/BrivoObject.h"
#include "backend/record/InvariantNumber.h"
#include "backend/record/TextEncoding.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Corvel {

std::string JSONToken::Text() const {
    if (value.IsNull()) return {};
    std::string text;
    value.ConvertTo(text);
    return text;
}

JSONTokenizer::JSONTokenizer(std::string_view text, bool strictMode)
    : jsonString(TextEncoding::Utf8ToUtf16(text)), strict(strictMode) {
    nextChar();
}

char16_t JSONTokenizer::nextChar() {
    if (loc < static_cast<int>(jsonString.size())) {
        ch = jsonString[static_cast<std::size_t>(loc++)];
        atEnd = false;
    } else {
        ch = 0;
        atEnd = true;
    }
    return ch;
}

std::string JSONTokenizer::chText() const {
    if (atEnd) return {};
    return TextEncoding::Utf16ToUtf8(std::u16string_view(&ch, 1));
}

void JSONTokenizer::parseError(const std::string& message) const {
    const int length = static_cast<int>(jsonString.size());
    int start = std::max(0, loc - ERROR_EXCERPT_RADIUS);
    int end = std::min(length, loc + ERROR_EXCERPT_RADIUS);
    // Do not split a surrogate pair at either edge.
    if (start > 0 && start < length && jsonString[start] >= 0xDC00 && jsonString[start] <= 0xDFFF) ++start;
    if (end < length && end > start && jsonString[end - 1] >= 0xD800 && jsonString[end - 1] <= 0xDBFF) --end;
    std::string excerpt;
    if (start > 0) excerpt += "...";
    if (end > start)
        excerpt += TextEncoding::Utf16ToUtf8(
            std::u16string_view(jsonString).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    if (end < length) excerpt += "...";
    std::string full = "BrivoObjectJSONParserError : " + message + " at position: " + std::to_string(loc) +
                       " near \"" + excerpt + "\"";
    throw BrivoJSONParseError(full, message, loc);
}

std::string JSONTokenizer::readWord(char first, int count) {
    std::string word(1, first);
    for (int i = 0; i < count; ++i) {
        nextChar();
        word += chText();
    }
    return word;
}

std::optional<JSONToken> JSONTokenizer::getNextToken() {
    skipIgnored();
    if (atEnd) return std::nullopt;
    auto punct = [&](JSONTokenType type) {
        JSONToken t(type, std::string(1, static_cast<char>(ch)));
        nextChar();
        return t;
    };
    switch (ch) {
        case u'{':
            return punct(JSONTokenType::LEFT_BRACE);
        case u'}':
            return punct(JSONTokenType::RIGHT_BRACE);
        case u'[':
            return punct(JSONTokenType::LEFT_BRACKET);
        case u']':
            return punct(JSONTokenType::RIGHT_BRACKET);
        case u',':
            return punct(JSONTokenType::COMMA);
        case u':':
            return punct(JSONTokenType::COLON);
        case u't': {
            std::string word = readWord('t', 3);
            if (word != "true") parseError("Expecting 'true' but found " + word);
            nextChar();
            return JSONToken(JSONTokenType::TRUE, true);
        }
        case u'f': {
            std::string word = readWord('f', 4);
            if (word != "false") parseError("Expecting 'false' but found " + word);
            nextChar();
            return JSONToken(JSONTokenType::FALSE, false);
        }
        case u'n': {
            std::string word = readWord('n', 3);
            if (word != "null") parseError("Expecting 'null' but found " + word);
            nextChar();
            return JSONToken(JSONTokenType::NULL_, nullptr);
        }
        case u'N': {
            std::string word = readWord('N', 2);
            if (word != "NAN" && word != "NaN") parseError("Expecting 'nan' but found " + word);
            nextChar();
            return JSONToken(JSONTokenType::NAN_, std::numeric_limits<float>::quiet_NaN());
        }
        case u'"':
            return readString();
        default:
            if (isDigit(ch) || ch == u'-') return readNumber();
            parseError("Unexpected " + chText() + " encountered");
    }
}

void JSONTokenizer::skipIgnored() {
    int originalLoc;
    do {
        originalLoc = loc;
        skipWhite();
        skipComments();
    } while (originalLoc != loc);
}

void JSONTokenizer::skipWhite() {
    while (!atEnd && isWhiteSpace(ch)) nextChar();
}

void JSONTokenizer::skipComments() {
    if (atEnd || ch != u'/') return;
    nextChar();
    if (!atEnd && ch == u'/') {
        do {
            nextChar();
        } while (!atEnd && ch != u'\n');
        nextChar();
    } else if (!atEnd && ch == u'*') {
        nextChar();
        while (true) {
            if (!atEnd && ch == u'*') {
                nextChar();
                if (!atEnd && ch == u'/') {
                    nextChar();
                    break;
                }
            } else {
                nextChar();
            }
            if (atEnd) parseError("Multi-line comment not closed");
        }
    } else {
        parseError("Unexpected " + chText() + " encountered (expecting '/' or '*' )");
    }
}

JSONToken JSONTokenizer::readString() {
    std::u16string text;
    nextChar();  // past the opening quote
    while (!atEnd && ch != u'"') {
        if (ch == u'\\') {
            nextChar();
            if (atEnd) break;
            switch (ch) {
                case u'"':
                case u'/':
                case u'\\':
                    text += ch;
                    break;
                case u'n':
                    text += u'\n';
                    break;
                case u'r':
                    text += u'\r';
                    break;
                case u't':
                    text += u'\t';
                    break;
                case u'u': {
                    char16_t unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        nextChar();
                        if (atEnd || !isHexDigit(ch)) parseError(" Excepted a hex digit, but found: " + chText());
                        int digit = isDigit(ch) ? ch - u'0' : (ch >= u'a' ? ch - u'a' + 10 : ch - u'A' + 10);
                        unit = static_cast<char16_t>(unit * 16 + digit);
                    }
                    text += unit;
                    break;
                }
                default:
                    text += u'\\';
                    text += ch;
            }
        } else {
            text += ch;
        }
        nextChar();
    }
    if (atEnd) parseError("Unterminated string literal");
    nextChar();  // past the closing quote
    return JSONToken(JSONTokenType::STRING, TextEncoding::Utf16ToUtf8(text));
}

JSONToken JSONTokenizer::readNumber() {
    std::string input;
    bool negative = false;
    if (ch == u'-') {
        negative = true;
        input += '-';
        nextChar();
    }
    if (atEnd || !isDigit(ch)) parseError("Expecting a digit");
    if (ch == u'0') {
        input += '0';
        nextChar();
        if (!atEnd && isDigit(ch)) {
            parseError("A digit cannot immediately follow 0");
        } else if (!strict && ch == u'x') {
            std::string hexText = input + "x";
            nextChar();
            if (atEnd || !isHexDigit(ch)) parseError("Number in hex format require at least one hex digit after \"0x\"");
            std::uint64_t v = 0;
            bool overflow = false;
            while (!atEnd && isHexDigit(ch)) {
                hexText += static_cast<char>(ch);
                int digit = isDigit(ch) ? ch - u'0' : (ch >= u'a' ? ch - u'a' + 10 : ch - u'A' + 10);
                v = v * 16 + static_cast<std::uint64_t>(digit);
                if (v > 0xFFFFFFFFull) {
                    overflow = true;
                    v &= 0xFFFFFFFFull;
                }
                nextChar();
            }
            if (overflow) parseError("Number " + hexText + " is not valid!");
            std::int64_t value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
            input = std::to_string(negative ? -value : value);
        }
    } else {
        while (!atEnd && isDigit(ch)) {
            input += static_cast<char>(ch);
            nextChar();
        }
    }
    bool integer = true;
    if (!atEnd && ch == u'.') {
        integer = false;
        input += '.';
        nextChar();
        if (atEnd || !isDigit(ch)) parseError("Expecting a digit");
        while (!atEnd && isDigit(ch)) {
            input += static_cast<char>(ch);
            nextChar();
        }
    }
    if (!atEnd && (ch == u'e' || ch == u'E')) {
        integer = false;
        input += 'e';
        nextChar();
        if (!atEnd && (ch == u'+' || ch == u'-')) {
            input += static_cast<char>(ch);
            nextChar();
        }
        if (atEnd || !isDigit(ch)) parseError("Scientific notation number needs exponent value");
        while (!atEnd && isDigit(ch)) {
            input += static_cast<char>(ch);
            nextChar();
        }
    }
    if (integer) {
        std::int64_t v = 0;
        auto res = std::from_chars(input.data(), input.data() + input.size(), v);
        if (res.ec == std::errc() && res.ptr == input.data() + input.size()) {
            if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
                return JSONToken(JSONTokenType::NUMBER, static_cast<std::int32_t>(v));
            return JSONToken(JSONTokenType::NUMBER, v);
        }
    }
    float f = InvariantNumber::ParseFloat(input).value_or(std::numeric_limits<float>::quiet_NaN());
    if (!std::isfinite(f)) parseError("Number " + InvariantNumber::FormatFloat(f) + " is not valid!");
    return JSONToken(JSONTokenType::NUMBER, f);
}

}  // namespace Corvel
