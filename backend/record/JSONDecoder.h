#pragma once
// Parser of the own JSON form: objects become BrivoObjects, arrays lists of values. Strict mode
// rejects anything after the value, NaN, leading and trailing commas; lenient mode takes them.

#include "backend/record/BrivoValue.h"
#include "backend/record/JSONTokenizer.h"

#include <string_view>

namespace Corvel {

class JSONDecoder {
public:
    // Arrays and objects nested deeper than this are a parse error (the input comes from outside;
    // recursion must stay bounded).
    static constexpr int MAX_NESTING_DEPTH = 512;
    // An array that reaches this many elements has the rest counted ahead and reserved at once,
    // sparing the copies of growing a long list step by step.
    static constexpr std::size_t COUNT_AHEAD_AFTER = 1024;

    // Parses the whole text at once; throws BrivoJSONParseError.
    JSONDecoder(std::string_view text, bool strict);

    const BrivoValue& getValue() const { return value; }

private:
    void nextToken();
    void nextValidToken();
    void checkValidToken();
    BrivoValue parseValue();
    BrivoValue parseArray();
    BrivoValue parseObject();
    void enter();

    bool strict;
    BrivoValue value;
    JSONTokenizer tokenizer;
    JSONToken token;  // the current token, read in place
    bool hasToken = false;
    int depth = 0;
    std::size_t countBudget;  // bytes the counting ahead may still read: twice the text
};

}  // namespace Corvel
