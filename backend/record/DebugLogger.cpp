/*
 * Builds and writes the backend's log lines. Each Log variant ends in one Write helper, which
 * obeys the on/off switch and has the UTC time put in front. Message text is made separately:
 * MessageText walks a value recursively through a MessageWriter, which masks secret keys and
 * changes from writing to counting once the size limit is passed. MessageText returns the text and
 * logs nothing itself.
 */
#include "backend/record/DebugLogger.h"

#include "backend/record/BrivoObject.h"
#include "backend/record/SecretMask.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/Clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace Corvel {

namespace {
std::string UtcStamp() {
    auto now = Clock::Default()->UtcNow();
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(now));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    // tm_mon counts from 0 and tm_year from 1900, hence the additions.
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Writes a value into `out` until the text passes the limit; from then on only counts the values
// it leaves out.
class MessageWriter {
public:
    MessageWriter(DebugLogger::JsonForm form, std::size_t limit) : form_(form), limit_(limit) {}

    void Value(const BrivoValue& value) {
        // Tested before the value is written, so a value that starts within the limit may run past
        // it; Finish cuts the excess.
        if (Full()) {
            leftOut_ += CountValues(value);
            return;
        }
        if (const BrivoMap* map = AsMap(value)) {
            Map(*map);
            return;
        }
        if (const BrivoConvertablePtr* convertible = value.Get<BrivoConvertablePtr>()) {
            // Converted, as the MessagePack writer sends it, so that its secrets are masked too.
            BrivoObjectPtr converted = (*convertible)->ConvertToBrivoObject();
            if (converted)
                Map(*converted);
            else
                Scalar(nullptr);
            return;
        }
        if (value.IsSequence()) {
            out_.push_back('[');
            bool first = true;
            value.ForEachElement([&](const BrivoValue& e) {
                // The loop goes on past the limit, because Value must still see the remaining
                // elements to count them.
                if (!Full() && !first) out_.push_back(',');
                first = false;
                Value(e);
            });
            if (!Full()) out_.push_back(']');
            return;
        }
        Scalar(value);
    }

    std::string Finish() {
        if (leftOut_ == 0) return std::move(out_);
        // Cut on a character boundary.
        std::size_t end = std::min(out_.size(), limit_);
        while (end > 0 && (static_cast<unsigned char>(out_[end]) & 0xC0) == 0x80) --end;
        out_.resize(end);
        return out_ + " ... [" + std::to_string(leftOut_) + " more values left out]";
    }

private:
    static const BrivoMap* AsMap(const BrivoValue& value) {
        // Get first makes a record that was left unmade, so an empty one is found here too and is
        // written as {}.
        if (const BrivoObjectPtr* record = value.Get<BrivoObjectPtr>()) return record->get();
        if (const BrivoMapPtr* map = value.Get<BrivoMapPtr>()) return map->get();
        return nullptr;
    }

    bool Full() const { return out_.size() > limit_; }

    void Map(const BrivoMap& map) {
        out_.push_back('{');
        bool first = true;
        for (const auto& [key, value] : map) {
            if (Full()) {
                leftOut_ += CountValues(value);
                continue;
            }
            if (!first) out_.push_back(',');
            first = false;
            if (form_ == DebugLogger::JsonForm::Own) {
                out_.push_back('"');
                // Changes the written text only; the secret test below uses the original key.
                out_ += key == "params" ? std::string_view("param") : std::string_view(key);
                out_ += "\":";
            } else {
                out_ += BrivoObject::ConvertToStandardJSONString(key);
                out_.push_back(':');
            }
            // The mask replaces the whole value, whatever its kind, so nothing nested under a
            // secret key is written. A null stays visible as null.
            if (IsSecretKey(key) && !value.IsNull())
                Scalar(std::string(MASKED_SECRET));
            else
                Value(value);
        }
        if (!Full()) out_.push_back('}');
    }

    void Scalar(const BrivoValue& value) {
        // Shows how much this value added: a 20-byte text begun at 4090 ends at 4110, past the
        // limit of 4096, and counts as left out although its start is shown.
        const std::size_t before = out_.size();
        if (form_ == DebugLogger::JsonForm::Own)
            BrivoObject::ConvertToJSONString(value, out_);
        else
            out_ += BrivoObject::ConvertToStandardJSONString(value);
        if (Full() && out_.size() - before > 1) ++leftOut_;  // a long text cut short counts as left out
    }

    // Counts the value itself plus what is nested in it: a list of three numbers gives 4, an empty
    // record 1. A convertible counts as 1 and is not converted.
    static std::size_t CountValues(const BrivoValue& value) {
        std::size_t n = 1;
        if (const BrivoMap* map = AsMap(value)) {
            for (const auto& entry : *map) n += CountValues(entry.second);
        } else if (value.Kind() == BrivoValueKind::Bytes) {
            // One per byte, the same total as visiting them, without making a BrivoValue for each.
            n += (*value.Get<BrivoBytesPtr>())->size();
        } else if (value.IsSequence()) {
            value.ForEachElement([&](const BrivoValue& e) { n += CountValues(e); });
        }
        return n;
    }

    DebugLogger::JsonForm form_;
    std::size_t limit_;
    std::string out_;
    std::size_t leftOut_ = 0;
};

void Write(std::string_view message) {
    if (!DebugLogger::IsEnabled) return;
    EngineLog::Write(LogLevel::Log, DebugLogger::ApplyStyle(message));
}
}  // namespace

std::string DebugLogger::ApplyStyle(std::string_view message) {
    std::string text(message);
    // Read once, so that the comparison and the tag agree even if another thread changes FontSize
    // in between.
    int size = FontSize;
    if (size != DEFAULT_FONT_SIZE) text = "<size=" + std::to_string(size) + ">" + text + "</size>";
    return "<i>" + UtcStamp() + " UTC</i> " + text;
}

std::string DebugLogger::MessageText(const BrivoValue& message, JsonForm form) {
    MessageWriter writer(form, MAX_MESSAGE_TEXT_BYTES);
    writer.Value(message);
    return writer.Finish();
}

void DebugLogger::Log(std::string_view message) { Write(message); }
void DebugLogger::LogWarning(std::string_view message) { Write(message); }
void DebugLogger::LogError(std::string_view message) { Write(message); }

}  // namespace Corvel
