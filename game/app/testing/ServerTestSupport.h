/*
 * Redirects the shared analytics targets into a list of strings for as long as one object lives.
 * Tests then compare whole lines or count them.
 */
#pragma once
// What the backend-glue tests share: the app shell's analytics reports caught as text lines
// ("Server login success/"), in the order they were made.

#include "game/app/AnalyticsReports.h"

#include <string>
#include <vector>

namespace Corvel::Testing {

class CaughtReports {
public:
    // The targets are shared by the whole program and each handler holds this object's address.
    // That is why copying is deleted, and why a second live instance would take the reports away
    // from the first.
    CaughtReports() {
        auto& t = AnalyticsReports::Targets();
        t.CastServerConnect = [this](const std::string& r) { lines.push_back("Server connect " + r); };
        t.CastServerLogin = [this](const std::string& r, const std::string& type) {
            lines.push_back("Server login " + r + "/" + type);
        };
        t.CastServerDisconnect = [this] { lines.push_back("Server disconnect"); };
        t.CastServerRegister = [this](const std::string& r) { lines.push_back("Server register " + r); };
        // Only the first argument is kept; the second is dropped, so tests cannot check it.
        t.CastError = [this](const std::string& logh, const std::string&) { lines.push_back("Error " + logh); };
        t.CastSocialNetworklogin = [this](const std::string& n, const std::string& r) {
            lines.push_back("Social network login " + n + " " + r);
        };
        t.SetUserId = [this](const std::string& uid) { lines.push_back("user id " + uid); };
        t.RefreshFields = [this](int level) { lines.push_back("fields " + std::to_string(level)); };
    }
    // Puts default targets back, not the earlier ones; otherwise later reports would call into a
    // destroyed object.
    ~CaughtReports() { AnalyticsReports::Targets() = AnalyticsReports{}; }
    CaughtReports(const CaughtReports&) = delete;
    CaughtReports& operator=(const CaughtReports&) = delete;

    // Counts exact matches of the whole line, not of a part of it.
    std::size_t Count(const std::string& line) const {
        std::size_t n = 0;
        for (const auto& l : lines) n += l == line ? 1 : 0;
        return n;
    }

    std::vector<std::string> lines;
};

}  // namespace Corvel::Testing
