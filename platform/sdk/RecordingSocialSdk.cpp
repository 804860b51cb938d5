#include "platform/sdk/RecordingSocialSdk.h"

#include <sstream>

namespace Corvel::Sdk {

RecordingSocialSdk::RecordingSocialSdk(std::shared_ptr<Recorder> recorder, std::string service)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<Recorder>()), service_(std::move(service)) {}

void RecordingSocialSdk::SetLoggedIn(std::optional<SocialAccessToken> token) {
    loggedIn_ = token.has_value();
    token_ = std::move(token);
}

void RecordingSocialSdk::ScriptLogin(SocialLoginResult result, std::optional<SocialAccessToken> token) {
    login_ = std::move(result);
    loginToken_ = std::move(token);
}

void RecordingSocialSdk::ScriptApi(const std::string& path, SocialApiResult result) { api_[path] = std::move(result); }

void RecordingSocialSdk::Init(std::function<void()> onInitComplete) {
    recorder_->Record(service_, "init");
    initialized_ = true;
    if (onInitComplete) onInitComplete();
}

void RecordingSocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                  std::function<void(const SocialLoginResult&)> done) {
    std::vector<std::string> args;
    for (const auto& p : permissions) args.push_back(RecordedValue::Text(p));
    recorder_->Record(service_, "logInWithReadPermissions", std::move(args));
    if (login_.error.empty() && !login_.cancelled) {
        loggedIn_ = true;
        token_ = loginToken_;
    }
    if (done) done(login_);
}

void RecordingSocialSdk::Api(const std::string& path, SocialHttpMethod method, const SocialFormFields& formFields,
                             std::function<void(const SocialApiResult&)> done) {
    std::vector<std::string> args{RecordedValue::Text(path), SocialHttpMethodName(method)};
    for (const auto& [key, value] : formFields) args.push_back(RecordedValue::Text(key + "=" + value));
    recorder_->Record(service_, "api", std::move(args));
    auto it = api_.find(path);
    SocialApiResult result = it != api_.end() ? it->second : SocialApiResult{"unscripted path " + path, {}};
    if (done) done(result);
}

void RecordingSocialSdk::GetAppLink(std::function<void(const SocialAppLinkResult&)> done) {
    recorder_->Record(service_, "getAppLink");
    if (done) done(appLink_);
}

void RecordingSocialSdk::ActivateApp() { recorder_->Record(service_, "activateApp"); }

void RecordingSocialSdk::LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                                     const std::map<std::string, std::string>& parameters) {
    std::vector<std::string> args{RecordedValue::Text(name)};
    if (valueToSum) {
        std::ostringstream text;
        text << *valueToSum;
        args.push_back(text.str());
    } else {
        args.push_back("null");
    }
    for (const auto& [key, value] : parameters) args.push_back(RecordedValue::Text(key + "=" + value));
    recorder_->Record(service_, "logAppEvent", std::move(args));
}

}  // namespace Corvel::Sdk
