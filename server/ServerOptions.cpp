/*
 * Turns the command line into a ServerOptions, starting from the defaults and overwriting what the
 * flags give. Parse walks the words once, splits off a value after "=" or takes the next word, and
 * hands it to a strict number parser or keeps it as a folder. Bad input is not thrown but put in
 * the error text, which ends the walk. The data folder is worked out last, and just when no flag
 * gave one.
 */
#include "server/ServerOptions.h"

#include "server/Rivals.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace Corvel::Server {

namespace {

// from_chars stops at the first character it cannot use, so the end check refuses "80x". Reading
// into an unsigned refuses "-1", and the wider type lets 65536 be seen as too large before the
// cast to 16 bits.
std::optional<std::uint16_t> ParsePort(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<int> ParseCount(std::string_view text, int most) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A minus sign is read here, so "-3" is refused by the range check; a number too big for int
    // is refused through ec.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > most) return std::nullopt;
    return value;
}

std::optional<double> ParseShare(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as a negated range because from_chars reads "nan", and a NaN fails both comparisons:
    // value < 0 || value > 1 would let it through.
    if (ec != std::errc() || end != text.data() + text.size() || !(value >= 0 && value <= 1)) return std::nullopt;
    return value;
}

}  // namespace

std::filesystem::path ServerOptions::DefaultDataDir(const char* xdgDataHome, const char* home) {
    // An XDG path must be absolute to count; a relative one is ignored, as the convention says.
    if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute()) {
        return std::filesystem::path(xdgDataHome) / DATA_FOLDER_NAME;
    }
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / DATA_FOLDER_NAME;
    // The last resort when neither variable gives a folder; null and empty count the same.
    return std::filesystem::current_path() / DATA_FOLDER_NAME;
}

std::string ServerOptions::Usage() {
    // The ports and counts are typed into this text, so a change to the defaults or to
    // RivalOptions::MAX_COUNT has to be repeated here.
    return "usage: corvel-local-server [--ws-port N] [--udp-port N] [--http-port N] [--data-dir DIR] "
           "[--udp-loss R] [--rivals N] [--help]\n"
           "  --ws-port N     WebSocket game server port (default 47780; 0: any free port)\n"
           "  --udp-port N    UDP/KCP game server port (default 47781; 0: any free port)\n"
           "  --http-port N   HTTP port for tables, level content, pictures and logs (default 47782; 0: any free)\n"
           "  --data-dir DIR  where the store and the level content live\n"
           "                  (default $XDG_DATA_HOME/corvel-local-server or ~/.local/share/corvel-local-server)\n"
           "  --udp-loss R    share of UDP datagrams lost on purpose, 0 to 1 (default 0)\n"
           "  --rivals N      stand-in players on the leaderboard, the first 19 also in the championship\n"
           "                  (default 200, at most 1000; 0: none)\n"
           "  --help          this text\n"
           "Serves on 127.0.0.1 only and prints the ports in use as one JSON line; SIGINT or SIGTERM ends it.\n";
}

ServerOptions ServerOptions::Parse(const std::vector<std::string>& arguments) {
    // getenv returns null for an unset variable, which DefaultDataDir accepts.
    return Parse(arguments, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

ServerOptions ServerOptions::Parse(const std::vector<std::string>& arguments, const char* xdgDataHome,
                                   const char* home) {
    ServerOptions options;
    bool dataDirGiven = false;
    for (std::size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
        std::string flag = arguments[i];
        std::optional<std::string> value;
        // "--udp-port=0" becomes the flag "--udp-port" and the value "0". The split is at the
        // first "=", so a folder name may contain more of them.
        if (const auto equals = flag.find('='); flag.starts_with("--") && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag.resize(equals);
        }
        if (flag == "--help" || flag == "-h") {
            // Reading goes on after help, so a later bad argument still sets the error.
            options.help = true;
            continue;
        }
        // Checked before a value is fetched, so an unknown word is reported as such even when it
        // comes last.
        const bool known = flag == "--ws-port" || flag == "--udp-port" || flag == "--http-port" ||
                           flag == "--data-dir" || flag == "--udp-loss" || flag == "--rivals";
        if (!known) {
            options.error = "unknown argument: " + arguments[i];
            break;
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                options.error = flag + " needs a value";
                break;
            }
            // Moves the index on, so the loop does not read the value as a flag.
            value = arguments[++i];
        }
        if (flag == "--data-dir") {
            if (value->empty()) options.error = "--data-dir needs a folder";
            options.dataDir = *value;
            dataDirGiven = true;
        } else if (flag == "--rivals") {
            if (auto count = ParseCount(*value, RivalOptions::MAX_COUNT)) {
                options.rivals = *count;
            } else {
                options.error = "--rivals takes a count from 0 to " + std::to_string(RivalOptions::MAX_COUNT) +
                                ", not \"" + *value + "\"";
            }
        } else if (flag == "--udp-loss") {
            if (auto share = ParseShare(*value)) {
                options.udpLoss = *share;
            } else {
                options.error = "--udp-loss takes a share from 0 to 1, not \"" + *value + "\"";
            }
        } else if (auto port = ParsePort(*value)) {
            (flag == "--ws-port" ? options.wsPort : flag == "--udp-port" ? options.udpPort : options.httpPort) = *port;
        } else {
            options.error = flag + " takes a port from 0 to 65535, not \"" + *value + "\"";
        }
    }
    if (!dataDirGiven) options.dataDir = DefaultDataDir(xdgDataHome, home);
    return options;
}

}  // namespace Corvel::Server
