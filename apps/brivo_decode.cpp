// brivo-decode FILE: prints a MessagePack or JSON file as the record's own JSON text.
// JSON when the first non-space byte is '{' or '['; MessagePack otherwise.

#include "backend/record/BrivoObject.h"
#include "backend/record/JSONDecoder.h"
#include "backend/record/MessagePackDeserializer.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// Only the first byte that is not whitespace decides. An empty or all-blank file gives false and
// goes to the MessagePack parser, and so does JSON whose top level is a bare number or string.
bool LooksLikeJson(const std::string& bytes) {
    for (char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        return c == '{' || c == '[';
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: brivo-decode FILE\n";
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "brivo-decode: cannot open " << argv[1] << "\n";
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::cerr << "brivo-decode: cannot read " << argv[1] << "\n";
        return 1;
    }
    // The text is built in full before any of it is written, so an exception from decoding or
    // converting leaves standard output empty and ends in status 1.
    try {
        Corvel::BrivoValue value;
        if (LooksLikeJson(bytes)) {
            value = Corvel::JSONDecoder(bytes, true).getValue();
        } else {
            value = Corvel::MessagePack::MessagePackDeserializer::Parse(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        }
        std::cout << Corvel::BrivoObject::ConvertToJSONString(value) << "\n";
    } catch (const std::exception& e) {
        std::cerr << "brivo-decode: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
