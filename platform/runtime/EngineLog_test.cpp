/*
 * Drives the process-wide log through its static functions and checks what arrives, first in a
 * plain callback next to a LogCapture, then in a capture destroyed in the middle of a delivery.
 * Both tests turn the echo off, and both remove the callback they added before the locals it
 * refers to go away.
 */
#include "platform/runtime/EngineLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using Corvel::EngineLog;
using Corvel::LogLevel;

TEST(EngineLogTest, CallbacksSeeEveryLineWithItsLevelUntilRemoved) {
    EngineLog::SetEcho(false);
    std::vector<std::pair<LogLevel, std::string>> seen;
    auto id = EngineLog::AddCallback([&](LogLevel level, const std::string& text) { seen.emplace_back(level, text); });
    Corvel::LogCapture capture;
    EngineLog::Log("one");
    EngineLog::Warning("two");
    EngineLog::Error("three");
    EngineLog::Exception("four");
    EngineLog::Write(LogLevel::Assert, "five");
    EngineLog::RemoveCallback(id);
    EngineLog::Log("after");

    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Log, "one"}, {LogLevel::Warning, "two"}, {LogLevel::Error, "three"},
        {LogLevel::Exception, "four"}, {LogLevel::Assert, "five"}};
    EXPECT_EQ(seen, expected);
    // The capture has a callback of its own, so removing id does not touch it: it holds six lines
    // where seen holds five.
    EXPECT_EQ(capture.Count(""), 6u);
    EXPECT_TRUE(capture.Contains("after"));
    EXPECT_EQ(capture.All(), "one\ntwo\nthree\nfour\nfive\nafter\n");
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(EngineLogTest, CaptureDestroyedWhileAnotherThreadIsDeliveringIsSafe) {
    // The writer takes the callback list (blocker, capture), stalls in the blocker while the
    // capture is destroyed, then delivers to the capture's callback.
    EngineLog::SetEcho(false);
    std::atomic<bool> inBlocker{false}, release{false};
    auto blocker = EngineLog::AddCallback([&](LogLevel, const std::string& text) {
        // Lets lines other than the worker's pass, so only that write stalls here.
        if (text != "from worker") return;
        inBlocker = true;
        while (!release) std::this_thread::yield();
    });
    auto capture = std::make_unique<Corvel::LogCapture>();
    auto writer = std::async(std::launch::async, [] { EngineLog::Log("from worker"); });
    while (!inBlocker) std::this_thread::yield();
    // Must come before release is set: while the writer is held in the blocker, the capture's
    // callback is still ahead of it.
    capture.reset();
    release = true;
    writer.get();
    EngineLog::RemoveCallback(blocker);
}
