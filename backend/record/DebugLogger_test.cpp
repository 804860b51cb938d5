#include "backend/record/DebugLogger.h"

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
    DebugLogger::LogError(static_cast<const char*>(nullptr));
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "<i>07.03.2025 09:05:03 UTC</i> abc");
    EXPECT_EQ(lines[1].text, "<i>07.03.2025 09:05:03 UTC</i> abc");
    EXPECT_EQ(lines[2].text, "<i>07.03.2025 09:05:03 UTC</i> ");
    for (const auto& line : lines) EXPECT_EQ(line.level, LogLevel::Log);
}

TEST_F(DebugLoggerTest, TimeFollowsTheClock) {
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

}  // namespace
}  // namespace Corvel
