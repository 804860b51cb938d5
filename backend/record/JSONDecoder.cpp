#include "backend/record/JSONDecoder.h"

#include "backend/record/BrivoObject.h"

namespace Corvel {

namespace {
struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
};

// Converts to the parsed value where it is needed, so that a list or a record builds the value in
// its own slot instead of moving it there.
template <class Decoder>
struct NextValue {
    Decoder& decoder;
    operator BrivoValue() const { return decoder(); }
};
template <class Decoder>
NextValue(Decoder&) -> NextValue<Decoder>;
}  // namespace

JSONDecoder::JSONDecoder(std::string_view text, bool strictMode)
    : strict(strictMode), tokenizer(text, strictMode), countBudget(2 * text.size()) {
    nextToken();
    value = parseValue();
    if (strict) {
        nextToken();
        if (hasToken) tokenizer.parseError("Unexpected characters left in input stream!");
    }
}

void JSONDecoder::nextToken() { hasToken = tokenizer.readToken(token); }

void JSONDecoder::checkValidToken() {
    if (!hasToken) tokenizer.parseError("Unexpected end of input");
}

void JSONDecoder::nextValidToken() {
    nextToken();
    checkValidToken();
}

void JSONDecoder::enter() {
    if (++depth > MAX_NESTING_DEPTH)
        tokenizer.parseError("Nesting deeper than " + std::to_string(MAX_NESTING_DEPTH) + " levels");
}

BrivoValue JSONDecoder::parseValue() {
    checkValidToken();
    switch (token.type) {
        case JSONTokenType::LEFT_BRACE:
            return parseObject();
        case JSONTokenType::LEFT_BRACKET:
            return parseArray();
        case JSONTokenType::STRING:
        case JSONTokenType::NUMBER:
        case JSONTokenType::TRUE:
        case JSONTokenType::FALSE:
        case JSONTokenType::NULL_:
            return std::move(token.value);
        case JSONTokenType::NAN_:
            if (!strict) return std::move(token.value);
            break;
        default:
            break;
    }
    tokenizer.parseError("Unexpected " + token.Text());
}

BrivoValue JSONDecoder::parseArray() {
    enter();
    DepthGuard guard{depth};
    auto list = std::make_shared<BrivoList>();
    nextValidToken();
    if (token.type == JSONTokenType::RIGHT_BRACKET) return list;
    if (!strict && token.type == JSONTokenType::COMMA) {
        nextValidToken();
        if (token.type == JSONTokenType::RIGHT_BRACKET) return list;
        tokenizer.parseError("Leading commas are not supported. Expecting ']' but found " + token.Text());
    }
    while (true) {
        auto parse = [this] { return parseValue(); };
        list->emplace_back(NextValue{parse});
        nextValidToken();
        if (token.type == JSONTokenType::RIGHT_BRACKET) return list;
        if (token.type != JSONTokenType::COMMA)
            tokenizer.parseError("Expecting ] or , but found " + token.Text());
        if (list->size() == COUNT_AHEAD_AFTER && countBudget > 0)
            list->reserve(list->size() + tokenizer.countElementsAhead(countBudget));
        nextToken();
        if (!strict) {
            checkValidToken();
            if (token.type == JSONTokenType::RIGHT_BRACKET) return list;
        }
    }
}

BrivoValue JSONDecoder::parseObject() {
    enter();
    DepthGuard guard{depth};
    auto record = BrivoObject::Create();
    nextValidToken();
    if (token.type == JSONTokenType::RIGHT_BRACE) return record;
    if (!strict && token.type == JSONTokenType::COMMA) {
        nextValidToken();
        if (token.type == JSONTokenType::RIGHT_BRACE) return record;
        tokenizer.parseError("Leading commas are not supported.  Expecting '}' but found " + token.Text());
    }
    while (true) {
        checkValidToken();
        if (token.type != JSONTokenType::STRING) tokenizer.parseError("Expecting string but found " + token.Text());
        std::string key = std::move(*token.value.GetMutable<std::string>());
        nextValidToken();
        if (token.type != JSONTokenType::COLON) tokenizer.parseError("Expecting : but found " + token.Text());
        nextToken();
        // Appended as read; a repeated key is folded at the end (first place, last value).
        auto parse = [this] { return parseValue(); };
        record->AppendEntry(std::move(key), NextValue{parse});
        nextValidToken();
        if (token.type == JSONTokenType::RIGHT_BRACE) {
            record->EndAppend();
            return record;
        }
        if (token.type != JSONTokenType::COMMA)
            tokenizer.parseError("Expecting } or , but found " + token.Text());
        nextToken();
        if (!strict) {
            checkValidToken();
            if (token.type == JSONTokenType::RIGHT_BRACE) {
                record->EndAppend();
                return record;
            }
        }
    }
}

}  // namespace Corvel
