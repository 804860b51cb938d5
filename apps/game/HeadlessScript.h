#pragma once
// HeadlessScript: the session the headless program plays, one command a line. Blank lines and
// lines starting with '#' are skipped; words are separated by blanks; a name or text is the rest
// of the line.
//
//   wait-for object <name>     an active object of that name
//   wait-for popup <name>      an open popup of that name
//   wait-for label <text>      an active label showing exactly that text
//   wait-for log <text>        a log line containing the text, after the last one waited for
//   press <button>             presses the active button of that name once it can be pressed
//   tap-diff <zone>            once the level takes taps, taps the centre of its zone (0-based) on
//                              picture 1; fails when a zone not yet found is not found by it
//   tap <x> <y>                taps the screen point (pixels, origin lower left)
//   frames <n>                 runs n frames
//   seconds <s>                runs frames for s seconds of game time
//   expect-label <name> <text> the label object <name> shows exactly <text> (fails otherwise)
//   quit                       quits the game and ends the script
//
// Parse takes any bytes: a script it cannot read gives no steps and one error naming the line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptStep {
    enum class Kind { WaitObject, WaitPopup, WaitLabel, WaitLog, Press, TapDiff, Tap, Frames, Seconds, ExpectLabel, Quit };

    Kind kind = Kind::Quit;
    int line = 0;          // 1-based, in the script's text
    std::string name;      // object, popup, button or label object name
    std::string text;      // label or log text
    int count = 0;         // frames, zone index
    double x = 0, y = 0;   // tap point; x is also the seconds
    std::string source;    // the line as written, for messages
};

class HeadlessScript {
public:
    static constexpr std::size_t MAX_LINE_LENGTH = 4096;
    static constexpr std::size_t MAX_SCRIPT_BYTES = 1 << 20;
    static constexpr int MAX_FRAMES = 10'000'000;
    static constexpr double MAX_SECONDS = 100'000;
    static constexpr int MAX_ZONE = 1000;

    struct Parsed {
        std::vector<ScriptStep> steps;
        std::string error;  // "line N: ..." when the script is refused
        bool ok() const { return error.empty(); }
    };

    static Parsed Parse(std::string_view text);
    // Reads and parses a file; a file that cannot be read is an error too.
    static Parsed Load(const std::string& path);
};
