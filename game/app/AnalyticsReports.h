#pragma once
// AnalyticsReports: where parts of the app shell report to product analytics, which is built
// above them (game/services). The analytics core sets each entry when it wakes and clears them
// when it goes; an empty entry drops the report.
//
//   AnalyticsReports::Send<&AnalyticsReports::CastServerConnect>("success");

#include <functional>
#include <string>
#include <utility>

struct AnalyticsReports {
    std::function<void(const std::string& type)> CastWindowShown;
    std::function<void(const std::string& logh, const std::string& stackTrace)> CastError;
    // The backend session glue.
    std::function<void(const std::string& result)> CastServerConnect;
    std::function<void(const std::string& result, const std::string& type)> CastServerLogin;
    std::function<void()> CastServerDisconnect;
    std::function<void(const std::string& result)> CastServerRegister;
    std::function<void(const std::string& name, const std::string& result)> CastSocialNetworklogin;
    std::function<void(const std::string& uid)> SetUserId;
    std::function<void(int level)> RefreshFields;  // takes "day" and "installDate" into the fields

    static AnalyticsReports& Targets();
    static void WindowShown(const std::string& type);
    static void Error(const std::string& logh, const std::string& stackTrace);

    // Calls the entry when it is set.
    template <auto Entry, class... A>
    static void Send(A&&... args) {
        if (const auto& report = Targets().*Entry) report(std::forward<A>(args)...);
    }
};
