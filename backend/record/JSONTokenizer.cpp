/*
 * Turns UTF-8 JSON text into tokens, one per readToken call, with one character of lookahead held
 * in ch. The byte index at marks that character and loc the byte after it, and nextChar moves the
 * three together. A successful readToken leaves the character behind the token current, so the
 * next call can go straight on. Strings and decimal numbers are scanned by byte index for speed,
 * after which loc is set and nextChar brings the shared state back in step. Malformed input leaves
 * through parseError, which throws.
 */
#include "backend/record/JSONTokenizer.h"

#include "backend/record/BrivoObject.h"
#include "backend/record/InvariantNumber.h"
#include "backend/record/TextEncoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace Corvel {

namespace {
// The token type of a punctuation character; UNKNOWN for any other.
JSONTokenType PunctuationType(char32_t c);
}  // namespace

// Punctuation is matched on the type before the value is looked at, because such a token still
// holds the value of an earlier one: a COMMA read after the string "abc" must give "," and not
// "abc".
std::string JSONToken::Text() const {
    for (char c : {'{', '}', '[', ']', ',', ':'})
        if (PunctuationType(static_cast<unsigned char>(c)) == type) return std::string(1, c);
    if (value.IsNull()) return {};
    std::string text;
    value.ConvertTo(text);
    return text;
}

// Loads the first character, since readToken looks at ch before it advances. Empty text sets atEnd
// here, and the first readToken returns false.
JSONTokenizer::JSONTokenizer(std::string_view text, bool strictMode) : jsonString(text), strict(strictMode) {
    nextChar();
}

char32_t JSONTokenizer::nextChar() {
    // Taken before loc moves, so at stays on the first byte of a multi-byte character. At the end
    // at and loc both equal the text size, and further calls change nothing.
    at = loc;
    if (loc >= jsonString.size()) {
        ch = 0;
        atEnd = true;
        return ch;
    }
    atEnd = false;
    const auto b = static_cast<unsigned char>(jsonString[loc]);
    if (b < 0x80) {
        ch = b;
        ++loc;
    } else {
        // DecodeUtf8 is handed loc itself and is relied on to move it past the whole sequence.
        ch = TextEncoding::DecodeUtf8(jsonString, loc);
    }
    return ch;
}

// Counts from the start of the text on each call, so the cost grows with the position; here it
// serves error messages. As loc is already past the current character, an error at the "}" of "é}"
// reports 2: one unit for each character, though é takes two bytes.
int JSONTokenizer::Position() const {
    return static_cast<int>(TextEncoding::Utf16Length(jsonString.substr(0, loc)));
}

std::string JSONTokenizer::chText() const {
    if (atEnd) return {};
    std::string text;
    TextEncoding::AppendUtf8(text, ch);
    return text;
}

void JSONTokenizer::parseError(const std::string& message) const {
    // Up to ERROR_EXCERPT_RADIUS characters on each side of the position, never splitting one.
    auto isContinuation = [&](std::size_t i) { return (static_cast<unsigned char>(jsonString[i]) & 0xC0) == 0x80; };
    std::size_t start = loc;
    for (int n = 0; n < ERROR_EXCERPT_RADIUS && start > 0; ++n) {
        // One step back may land inside a character, so the loop below goes on to its lead byte:
        // behind é (C3 A9) the first step reaches A9 and the next C3.
        --start;
        while (start > 0 && isContinuation(start)) --start;
    }
    std::size_t end = loc;
    for (int n = 0; n < ERROR_EXCERPT_RADIUS && end < jsonString.size(); ++n) {
        ++end;
        while (end < jsonString.size() && isContinuation(end)) ++end;
    }
    std::string excerpt;
    if (start > 0) excerpt += "...";
    // The excerpt is cut from raw input that may hold malformed UTF-8, so it is sanitised before
    // it joins the message.
    excerpt += TextEncoding::SanitizeUtf8(jsonString.substr(start, end - start));
    if (end < jsonString.size()) excerpt += "...";
    const int position = Position();
    std::string full = "BrivoObjectJSONParserError : " + message + " at position: " + std::to_string(position) +
                       " near \"" + excerpt + "\"";
    // The exception carries the full text as well as the bare message and the position, so a
    // handler need not parse them out.
    throw BrivoJSONParseError(full, message, position);
}

// Input that ends early adds nothing, so "tr" comes back as "tr" and fails the caller's comparison
// without an end check of its own. The word's last character stays current, which is why callers
// call nextChar after a match.
std::string JSONTokenizer::readWord(char first, int count) {
    std::string word(1, first);
    for (int i = 0; i < count; ++i) {
        nextChar();
        word += chText();
    }
    return word;
}

namespace {
JSONTokenType PunctuationType(char32_t c) {
    switch (c) {
        case U'{':
            return JSONTokenType::LEFT_BRACE;
        case U'}':
            return JSONTokenType::RIGHT_BRACE;
        case U'[':
            return JSONTokenType::LEFT_BRACKET;
        case U']':
            return JSONTokenType::RIGHT_BRACKET;
        case U',':
            return JSONTokenType::COMMA;
        case U':':
            return JSONTokenType::COLON;
        default:
            return JSONTokenType::UNKNOWN;
    }
}
}  // namespace

// When only white space and comments are left, the token is not touched and false is returned.
bool JSONTokenizer::readToken(JSONToken& token) {
    skipIgnored();
    if (atEnd) return false;
    if (const JSONTokenType type = PunctuationType(ch); type != JSONTokenType::UNKNOWN) {
        token.type = type;  // the value is left as it is: punctuation carries none
        nextChar();
        return true;
    }
    switch (ch) {
        case U't': {
            std::string word = readWord('t', 3);
            if (word != "true") parseError("Expecting 'true' but found " + word);
            nextChar();
            token.type = JSONTokenType::TRUE;
            token.value = true;
            return true;
        }
        case U'f': {
            std::string word = readWord('f', 4);
            if (word != "false") parseError("Expecting 'false' but found " + word);
            nextChar();
            token.type = JSONTokenType::FALSE;
            token.value = false;
            return true;
        }
        case U'n': {
            std::string word = readWord('n', 3);
            if (word != "null") parseError("Expecting 'null' but found " + word);
            nextChar();
            token.type = JSONTokenType::NULL_;
            token.value = nullptr;
            return true;
        }
        case U'N': {
            std::string word = readWord('N', 2);
            // Both spellings are accepted in strict mode too. A lower-case "nan" goes to the 'n'
            // case and is refused there as a misspelt null.
            if (word != "NAN" && word != "NaN") parseError("Expecting 'nan' but found " + word);
            nextChar();
            token.type = JSONTokenType::NAN_;
            token.value = std::numeric_limits<float>::quiet_NaN();
            return true;
        }
        case U'"':
            token.type = JSONTokenType::STRING;
            readString(token.value);
            return true;
        default:
            // A number can start with a digit or a minus only; a leading "+" or "." ends in the
            // error below.
            if (isDigit(ch) || ch == U'-') {
                token.type = JSONTokenType::NUMBER;
                readNumber(token.value);
                return true;
            }
            parseError("Unexpected " + chText() + " encountered");
    }
}

// Works on byte indexes and leaves the reading state alone. With "1" current in "1,[2,3],4]" the
// two outer commas count and the inner one is at depth 1, so the result is 3. An empty array gives
// 1, as the guess does not look for elements.
std::size_t JSONTokenizer::countElementsAhead(std::size_t& budget) const {
    // Strings are skipped (with their escapes) so that their commas and brackets do not count;
    // comments are not, which only makes the guess larger.
    const std::size_t end = std::min(jsonString.size(), at + budget);
    std::size_t commas = 0;
    int depth = 0;
    for (std::size_t i = at; i < end; ++i) {
        switch (jsonString[i]) {
            case '"':
                for (++i; i < end && jsonString[i] != '"'; ++i)
                    if (jsonString[i] == '\\') ++i;
                break;
            case '[':
            case '{':
                ++depth;
                break;
            case ']':
            case '}':
                // The comparison uses the depth before the decrement: at 0 this bracket closes the
                // array being read, otherwise it closes a nested one. Braces and brackets share
                // the counter.
                if (depth-- == 0) {
                    budget -= i - at;
                    return commas + 1;
                }
                break;
            case ',':
                if (depth == 0) ++commas;
                break;
            default:
                break;
        }
    }
    // Also reached when the text ends before the closing bracket. With the budget at 0, later
    // calls that share it scan nothing and return 0 at once.
    budget = 0;
    return 0;
}

void JSONTokenizer::skipIgnored() {
    if (!atEnd && !isWhiteSpace(ch) && ch != U'/') return;  // nearly always: nothing to skip
    std::size_t originalLoc;
    // White space and comments can alternate, so both are tried until a round leaves loc where it
    // was.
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
    if (atEnd || ch != U'/') return;
    nextChar();
    if (!atEnd && ch == U'/') {
        // The first step drops the second "/". Only a line feed ends the comment; a carriage
        // return alone does not.
        do {
            nextChar();
        } while (!atEnd && ch != U'\n');
        nextChar();
    } else if (!atEnd && ch == U'*') {
        nextChar();
        while (true) {
            if (!atEnd && ch == U'*') {
                nextChar();
                if (!atEnd && ch == U'/') {
                    nextChar();
                    break;
                }
            } else {
                nextChar();
            }
            // The break above skips this check, so a comment that closes on the last byte of the
            // text is accepted.
            if (atEnd) parseError("Multi-line comment not closed");
        }
    } else {
        parseError("Unexpected " + chText() + " encountered (expecting '/' or '*' )");
    }
}

// Entered with the "u" current and left with the fourth digit current, so loc is just past the
// escape. "00e9" runs through 0, 0, 14 and 14 * 16 + 9 = 233, which is U+00E9; four digits cannot
// overflow the 16 bits.
char16_t JSONTokenizer::readHexUnit() {
    char16_t unit = 0;
    for (int i = 0; i < 4; ++i) {
        nextChar();
        if (atEnd || !isHexDigit(ch)) parseError(" Excepted a hex digit, but found: " + chText());
        int digit = isDigit(ch) ? static_cast<int>(ch - U'0')
                                : (ch >= U'a' ? static_cast<int>(ch - U'a') + 10 : static_cast<int>(ch - U'A') + 10);
        unit = static_cast<char16_t>(unit * 16 + digit);
    }
    return unit;
}

void JSONTokenizer::readString(BrivoValue& out) {
    // Runs of plain characters are taken from the text in one piece; only escapes are decoded.
    std::string text;
    char16_t highSurrogate = 0;  // a \u escape of a leading surrogate waiting for its pair
    // Must run before anything else is appended, so that the U+FFFD for an unpaired surrogate
    // lands in its own place. Zero can mean "none waiting" because leading surrogates start at
    // 0xD800.
    auto flushSurrogate = [&] {
        if (highSurrogate) TextEncoding::AppendUtf8(text, 0xFFFD);
        highSurrogate = 0;
    };
    std::size_t runStart = loc;  // just past the opening quote
    while (true) {
        // A byte scan is enough: in UTF-8 the bytes of a quote or a backslash never occur inside a
        // longer character.
        std::size_t i = runStart;
        while (i < jsonString.size() && jsonString[i] != '"' && jsonString[i] != '\\') ++i;
        if (i > runStart) {
            flushSurrogate();
            std::string_view run = jsonString.substr(runStart, i - runStart);
            if (text.empty())
                text = TextEncoding::SanitizeUtf8(run);
            else
                text += TextEncoding::SanitizeUtf8(run);
        }
        // Makes the quote or backslash that stopped the scan current, or sets atEnd if the text
        // ran out.
        loc = i;
        nextChar();
        if (atEnd) parseError("Unterminated string literal");
        if (ch == U'"') break;
        // A backslash: the escaped character follows.
        nextChar();
        if (atEnd) parseError("Unterminated string literal");
        char16_t unit = 0;
        switch (ch) {
            case U'"':
            case U'/':
            case U'\\':
                flushSurrogate();
                text += static_cast<char>(ch);
                break;
            case U'n':
                flushSurrogate();
                text += '\n';
                break;
            case U'r':
                flushSurrogate();
                text += '\r';
                break;
            case U't':
                flushSurrogate();
                text += '\t';
                break;
            case U'u':
                unit = readHexUnit();
                if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate) {
                    TextEncoding::AppendUtf8(text, 0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
                    highSurrogate = 0;
                } else {
                    // A leading surrogate followed by another one becomes U+FFFD and the new one
                    // waits in its stead. A trailing surrogate with none waiting becomes U+FFFD as
                    // well.
                    flushSurrogate();
                    if (unit >= 0xD800 && unit <= 0xDBFF)
                        highSurrogate = unit;
                    else
                        TextEncoding::AppendUtf8(text, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
                }
                break;
            default:
                // An escape not listed above, such as \q, is kept with its backslash instead of
                // being refused.
                flushSurrogate();
                text += '\\';
                TextEncoding::AppendUtf8(text, ch);
        }
        runStart = loc;
    }
    flushSurrogate();
    nextChar();  // past the closing quote
    // Assigned last, so a string that fails to parse leaves the old value in place.
    out = std::move(text);
}

void JSONTokenizer::numberValue(std::string_view input, bool integer, BrivoValue& out) const {
    if (integer) {
        std::int64_t v = 0;
        auto res = std::from_chars(input.data(), input.data() + input.size(), v);
        // Integers beyond 64 bits fail here and go on as floats: 2147483647 becomes Int32,
        // 2147483648 Int64 and 9223372036854775808 a float.
        if (res.ec == std::errc() && res.ptr == input.data() + input.size()) {
            if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
                out = static_cast<std::int32_t>(v);
            else
                out = v;
            return;
        }
    }
    float f = InvariantNumber::ParseFloat(input).value_or(std::numeric_limits<float>::quiet_NaN());
    // Text that ParseFloat cannot read has become NaN above, so one test refuses it together with
    // infinite results.
    if (!std::isfinite(f)) parseError("Number " + InvariantNumber::FormatFloat(f) + " is not valid!");
    out = f;
}

void JSONTokenizer::seekTo(std::size_t index) {
    loc = index;
    nextChar();
}

void JSONTokenizer::readNumber(BrivoValue& out) {
    // Decimal numbers are scanned where they stand; lenient 0x numbers take the general path.
    const std::size_t start = at;
    const std::size_t size = jsonString.size();
    auto digitAt = [&](std::size_t k) { return k < size && jsonString[k] >= '0' && jsonString[k] <= '9'; };
    // Past the end this gives a NUL, which matches none of the characters tested below, so no
    // separate end checks are needed.
    auto charAt = [&](std::size_t k) { return k < size ? jsonString[k] : '\0'; };
    std::size_t i = start;
    if (charAt(i) == '-') ++i;
    if (!digitAt(i)) {
        // The scan has not moved the shared state, so it is set to the offending character first;
        // parseError takes its position and excerpt from loc.
        seekTo(i);
        parseError("Expecting a digit");
    }
    if (jsonString[i] == '0') {
        ++i;
        if (digitAt(i)) {
            seekTo(i);
            parseError("A digit cannot immediately follow 0");
        }
        // In strict mode the number ends at the 0, and the "x" is refused by the next readToken.
        if (!strict && charAt(i) == 'x') {
            seekTo(start);
            return readHexNumber(out);
        }
    } else {
        while (digitAt(i)) ++i;
    }
    // The notation decides, not the value: "1.0" and "1e2" become floats though both are whole.
    bool integer = true;
    if (charAt(i) == '.') {
        integer = false;
        ++i;
        if (!digitAt(i)) {
            seekTo(i);
            parseError("Expecting a digit");
        }
        while (digitAt(i)) ++i;
    }
    if (charAt(i) == 'e' || charAt(i) == 'E') {
        integer = false;
        ++i;
        if (charAt(i) == '+' || charAt(i) == '-') ++i;
        if (!digitAt(i)) {
            seekTo(i);
            parseError("Scientific notation number needs exponent value");
        }
        while (digitAt(i)) ++i;
    }
    const std::string_view input = jsonString.substr(start, i - start);
    // Done before the conversion, so an error there is reported just behind the number. The view
    // in input stays valid, as the text itself does not change.
    seekTo(i);
    numberValue(input, integer, out);
}

void JSONTokenizer::readHexNumber(BrivoValue& out) {
    // At "0x" or "-0x": the hex digits give a 32-bit value, written as its decimal text; a
    // fraction may follow it (an exponent cannot: "e" is a hex digit).
    const bool negative = ch == U'-';
    if (negative) nextChar();
    nextChar();  // past the 0
    std::string hexText = negative ? "-0x" : "0x";
    nextChar();  // past the x
    if (atEnd || !isHexDigit(ch)) parseError("Number in hex format require at least one hex digit after \"0x\"");
    std::uint64_t v = 0;
    bool overflow = false;
    while (!atEnd && isHexDigit(ch)) {
        hexText += static_cast<char>(ch);
        const int digit = isDigit(ch) ? static_cast<int>(ch - U'0')
                                      : (ch >= U'a' ? static_cast<int>(ch - U'a') + 10 : static_cast<int>(ch - U'A') + 10);
        v = v * 16 + static_cast<std::uint64_t>(digit);
        if (v > 0xFFFFFFFFull) {
            overflow = true;
            // Reading goes on after an overflow so that the message can show all the digits; the
            // mask keeps v from outgrowing 64 bits however many follow.
            v &= 0xFFFFFFFFull;
        }
        nextChar();
    }
    if (overflow) parseError("Number " + hexText + " is not valid!");
    // The 32 bits are taken as two's complement: 0x7FFFFFFF gives 2147483647 and 0xFFFFFFFF gives
    // -1. The result is held in 64 bits so that negating -2147483648 below cannot overflow.
    const std::int64_t value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    std::string input = std::to_string(negative ? -value : value);
    if (atEnd || ch != U'.') return numberValue(input, true, out);
    // The fraction's digits are decimal and are appended to the decimal text: 0x10.5 becomes
    // "16.5" and is read as a float.
    input += '.';
    nextChar();
    if (atEnd || !isDigit(ch)) parseError("Expecting a digit");
    while (!atEnd && isDigit(ch)) {
        input += static_cast<char>(ch);
        nextChar();
    }
    numberValue(input, false, out);
}

}  // namespace Corvel
