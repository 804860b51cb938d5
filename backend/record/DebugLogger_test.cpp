/*
 * Tests the log line format and the shortened message text. The fixture replaces the default clock
 * with a manual one, so the time in front of each line is a known constant, and LogCapture gives
 * back the lines written. The MessageText tests need no fixture, because that text carries no
 * time.
 */
#include "backend/record/DebugLogger.h"

#include "backend/record/BrivoObject.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/Clock.h"

#include <gtest/gtest.h>

namespace Corvel {
namespace {

class DebugLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        // 7 March 2025 09:05:03 UTC
        clock_ = std::make_shared<ManualClock>(std::chrono::system_clock::time_point(std::chrono::seconds(1741338303)));
        Clock::SetDefault(clock_);
    }
    void TearDown() override {
        // The clock, the switch and the font size are process-wide, so they are put back for the
        // tests that follow.
        Clock::SetDefault(nullptr);
        DebugLogger::IsEnabled = true;
        DebugLogger::FontSize = DebugLogger::DEFAULT_FONT_SIZE;
    }
    std::shared_ptr<ManualClock> clock_;
};

TEST_F(DebugLoggerTest, EveryOperationWritesTheStyledLineAtThePlainLevel) {
    LogCapture capture;
    DebugLogger::Log("abc");
    DebugLogger::LogWarning("abc");
    // The null pointer takes the const char* overload and becomes an empty text, so the expected
    // line ends right after the space behind the time.
    DebugLogger::LogError(static_cast<const char*>(nullptr));
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "<i>07.03.2025 09:05:03 UTC</i> abc");
    EXPECT_EQ(lines[1].text, "<i>07.03.2025 09:05:03 UTC</i> abc");
    EXPECT_EQ(lines[2].text, "<i>07.03.2025 09:05:03 UTC</i> ");
    for (const auto& line : lines) EXPECT_EQ(line.level, LogLevel::Log);
}

TEST_F(DebugLoggerTest, TimeFollowsTheClock) {
    // 300 days after 7 March 2025 is 1 January 2026, and 14 hours after 09:05:03 is 23:05:03, so
    // day, month, year and hour all change.
    clock_->SetUtc(std::chrono::system_clock::time_point(std::chrono::seconds(1741338303 + 86400 * 300 + 3600 * 14)));
    EXPECT_EQ(DebugLogger::ApplyStyle("x"), "<i>01.01.2026 23:05:03 UTC</i> x");
}

TEST_F(DebugLoggerTest, FontSizeOtherThanTwelveWrapsTheMessage) {
    DebugLogger::FontSize = 14;
    EXPECT_EQ(DebugLogger::ApplyStyle("abc"), "<i>07.03.2025 09:05:03 UTC</i> <size=14>abc</size>");
    DebugLogger::FontSize = 12;
    EXPECT_EQ(DebugLogger::ApplyStyle("abc"), "<i>07.03.2025 09:05:03 UTC</i> abc");
}

TEST_F(DebugLoggerTest, DisabledWritesNothing) {
    LogCapture capture;
    DebugLogger::IsEnabled = false;
    DebugLogger::Log("a");
    DebugLogger::LogWarning("b");
    DebugLogger::LogError("c");
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(DebugLoggerMessageText, MasksSecretsInBothForms) {
    auto message = BrivoObject::Create(
        {{"t", "user.login"},
         {"data", BrivoObject::Create({{"ckey", "k-123"}, {"params", std::make_shared<BrivoList>(BrivoList{"a\"b", 1.5f})},
                                       {"password", nullptr}})}});
    // The own form shows "params" as "param"; the null password is not masked.
    EXPECT_EQ(DebugLogger::MessageText(message, DebugLogger::JsonForm::Own),
              "{\"t\":\"user.login\",\"data\":{\"ckey\":\"***\",\"param\":[\"a\\\"b\",1.5],\"password\":null}}");
    // The expected text is the record's full standard JSON with the 5 characters of the secret
    // replaced, so masking must be the only difference.
    EXPECT_EQ(DebugLogger::MessageText(message, DebugLogger::JsonForm::Standard), message->ToStandardJSONString().replace(
                                                                                     message->ToStandardJSONString().find("k-123"), 5, "***"));
}

TEST(DebugLoggerMessageText, AHugeMessageIsCutAndSaysHowMuchWasLeftOut) {
    auto list = std::make_shared<BrivoList>();
    for (int i = 0; i < 100000; ++i) list->push_back(BrivoObject::Create());
    // The opening up to the list's bracket takes 17 bytes and each record 3 with its comma, less
    // one comma: 1360 records reach exactly 4096. The next comma passes the limit, so 98640
    // records plus "ckey" and "long" are left out, 98642 in all.
    auto message = BrivoObject::Create({{"t", "x"}, {"data", list}, {"ckey", "k-123"}, {"long", std::string(10000, 'w')}});
    for (auto form : {DebugLogger::JsonForm::Own, DebugLogger::JsonForm::Standard}) {
        std::string text = DebugLogger::MessageText(message, form);
        // The 64 extra bytes leave room for the closing note with its count.
        EXPECT_LE(text.size(), DebugLogger::MAX_MESSAGE_TEXT_BYTES + 64);
        EXPECT_EQ(text.rfind("{\"t\":\"x\",\"data\":[{},{},", 0), 0u) << text.substr(0, 40);
        // What is not shown of the list, and "ckey" and "long", were left out.
        std::size_t shown = 0;
        for (auto at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + 2)) ++shown;
        EXPECT_GT(shown, 1000u);
        EXPECT_NE(text.find(" ... [" + std::to_string(100000 - shown + 2) + " more values left out]"), std::string::npos)
            << text.substr(text.size() - 60);
        EXPECT_EQ(text.find("k-123"), std::string::npos);
    }
}

TEST(DebugLoggerMessageText, ALongTextIsCutOnACharacterBoundary) {
    std::string text = DebugLogger::MessageText(BrivoObject::Create({{"s", std::string(3000, 'a') + std::string(3000, 'e') +
                                                                                "\xC3\xA9"}}),
                                                DebugLogger::JsonForm::Own);
    // The string is one value, so the note says 1. The cut falls among one-byte characters, so the
    // kept part is exactly the limit.
    EXPECT_EQ(text.size(), DebugLogger::MAX_MESSAGE_TEXT_BYTES + std::string(" ... [1 more values left out]").size());
    EXPECT_NE(text.find(" ... [1 more values left out]"), std::string::npos);
}

}  // namespace
}  // namespace Corvel
