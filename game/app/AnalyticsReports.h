#pragma once
// AnalyticsReports: where parts of the app shell report to product analytics, which is built
// above them (game/services). The analytics core sets each entry when it wakes and clears them
// when it goes; an empty entry drops the report.

#include <functional>
#include <string>

struct AnalyticsReports {
    std::function<void(const std::string& type)> CastWindowShown;
    std::function<void(const std::string& logh, const std::string& stackTrace)> CastError;

    static AnalyticsReports& Targets();
    static void WindowShown(const std::string& type);
    static void Error(const std::string& logh, const std::string& stackTrace);
};
