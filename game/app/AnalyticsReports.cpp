/*
 * Keeps the process-wide set of report callbacks, made on first use, and passes window and error
 * reports on to it.
 */
#include "game/app/AnalyticsReports.h"

AnalyticsReports& AnalyticsReports::Targets() {
    static AnalyticsReports targets;
    return targets;
}

void AnalyticsReports::WindowShown(const std::string& type) {
    if (const auto& report = Targets().CastWindowShown) report(type);
}

void AnalyticsReports::Error(const std::string& logh, const std::string& stackTrace) {
    if (const auto& report = Targets().CastError) report(logh, stackTrace);
}
