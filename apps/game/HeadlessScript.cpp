/*
 * Turns script text into a list of steps, or into one error message that names the offending line.
 * Load reads a bounded amount of a file and passes it to Parse, which cuts it into lines, takes
 * the command word off each and lets the matching branch check and store the arguments. The
 * helpers work on views into the caller's text; strings are copied only when a step or message
 * keeps them. Parsing stops at the first error.
 */
#include "apps/game/HeadlessScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Carriage return counts as blank, so lines ending in CR LF parse like those ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The first word, and the rest of the line after it (trimmed).
std::string_view NextWord(std::string_view& rest) {
    // From "  wait-for log ready " this returns "wait-for" and leaves "log ready". Blanks inside
    // the remainder stay as written, and an empty remainder gives an empty word.
    rest = Trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    const std::string_view word = rest.substr(0, end);
    rest = Trim(rest.substr(end));
    return word;
}

// The whole word must be a number in range: "12x", an empty word and a value too large for int are
// refused, and out is then left untouched.
bool ParseInt(std::string_view word, int low, int high, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < low || value > high) return false;
    out = value;
    return true;
}

bool ParseNumber(std::string_view word, double low, double high, double& out) {
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars also reads "inf" and "nan". The finite test is needed for the latter, since NaN
    // is neither below low nor above high and would pass the range check.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value) || value < low || value > high)
        return false;
    out = value;
    return true;
}

}  // namespace

HeadlessScript::Parsed HeadlessScript::Parse(std::string_view text) {
    Parsed parsed;
    auto fail = [&](int line, const std::string& message) {
        // Steps already parsed are dropped, so an error never comes with half a script.
        parsed.steps.clear();
        parsed.error = "line " + std::to_string(line) + ": " + message;
        return parsed;
    };
    if (text.size() > MAX_SCRIPT_BYTES) return fail(1, "the script is longer than " + std::to_string(MAX_SCRIPT_BYTES) + " bytes");
    int number = 0;
    while (!text.empty()) {
        ++number;
        const auto newline = text.find('\n');
        std::string_view raw = text.substr(0, newline);
        // A newline at the very end leaves nothing to read and adds no extra line.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (raw.size() > MAX_LINE_LENGTH) return fail(number, "the line is longer than " + std::to_string(MAX_LINE_LENGTH) + " characters");
        if (raw.find('\0') != std::string_view::npos) return fail(number, "the line holds a zero byte");
        std::string_view rest = Trim(raw);
        // A # starts a comment only as the line's first non-blank character; further on it belongs
        // to the name or text.
        if (rest.empty() || rest.front() == '#') continue;

        ScriptStep step;
        step.line = number;
        // The trimmed line is kept whole so that a failure at run time can quote it.
        step.source = std::string(rest);
        const std::string command(NextWord(rest));
        if (command == "wait-for") {
            const std::string what(NextWord(rest));
            if (what == "object") step.kind = ScriptStep::Kind::WaitObject;
            else if (what == "popup") step.kind = ScriptStep::Kind::WaitPopup;
            else if (what == "label") step.kind = ScriptStep::Kind::WaitLabel;
            else if (what == "log") step.kind = ScriptStep::Kind::WaitLog;
            else return fail(number, "wait-for takes object, popup, label or log, not \"" + what + "\"");
            // Everything after the kind is taken as one name or text, so it may hold blanks:
            // "wait-for label Game over" waits for "Game over".
            if (rest.empty()) return fail(number, "wait-for " + what + " needs a " + (what == "label" || what == "log" ? "text" : "name"));
            (step.kind == ScriptStep::Kind::WaitLabel || step.kind == ScriptStep::Kind::WaitLog ? step.text : step.name) =
                std::string(rest);
        } else if (command == "press") {
            step.kind = ScriptStep::Kind::Press;
            if (rest.empty()) return fail(number, "press needs a button name");
            step.name = std::string(rest);
        } else if (command == "tap-diff") {
            step.kind = ScriptStep::Kind::TapDiff;
            const auto word = NextWord(rest);
            // NextWord has already moved rest past the number, so anything left there is a surplus
            // argument and fails the line.
            if (!ParseInt(word, 0, MAX_ZONE, step.count) || !rest.empty())
                return fail(number, "tap-diff needs one zone index from 0 to " + std::to_string(MAX_ZONE));
        } else if (command == "tap") {
            step.kind = ScriptStep::Kind::Tap;
            const auto x = NextWord(rest);
            const auto y = NextWord(rest);
            if (!ParseNumber(x, -1e6, 1e6, step.x) || !ParseNumber(y, -1e6, 1e6, step.y) || !rest.empty())
                return fail(number, "tap needs two numbers, x and y");
        } else if (command == "frames") {
            step.kind = ScriptStep::Kind::Frames;
            // The order of the operands matters: NextWord must take the number off rest before
            // rest is tested for leftovers.
            if (!ParseInt(NextWord(rest), 0, MAX_FRAMES, step.count) || !rest.empty())
                return fail(number, "frames needs one whole number from 0 to " + std::to_string(MAX_FRAMES));
        } else if (command == "seconds") {
            step.kind = ScriptStep::Kind::Seconds;
            if (!ParseNumber(NextWord(rest), 0, MAX_SECONDS, step.x) || !rest.empty())
                return fail(number, "seconds needs one number from 0 to " + std::to_string(static_cast<int>(MAX_SECONDS)));
        } else if (command == "expect-label") {
            step.kind = ScriptStep::Kind::ExpectLabel;
            // The name is a single word here because the text follows it, so an object whose name
            // holds blanks cannot be given, though press accepts one.
            step.name = std::string(NextWord(rest));
            if (step.name.empty() || rest.empty()) return fail(number, "expect-label needs a label object name and a text");
            step.text = std::string(rest);
        } else if (command == "quit") {
            step.kind = ScriptStep::Kind::Quit;
            if (!rest.empty()) return fail(number, "quit takes nothing after it");
        } else {
            return fail(number, "unknown command \"" + command + "\"");
        }
        parsed.steps.push_back(std::move(step));
    }
    return parsed;
}

HeadlessScript::Parsed HeadlessScript::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Parsed parsed;
        parsed.error = "cannot read the script " + path;
        return parsed;
    }
    std::string text;
    // One byte more than the limit is enough for Parse to recognise an oversized script, without
    // reading the rest of the file.
    text.resize(MAX_SCRIPT_BYTES + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file ends the read early, which is the normal case; gcount cuts the buffer to the
    // bytes read, or the zero padding would be parsed as script.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return Parse(text);
}
