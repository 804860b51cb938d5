#include "backend/session/FacebookProvider.h"

#include "backend/record/DebugLogger.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PercentEncoding.h"

#include <mutex>

namespace Corvel::Social {

namespace {

constexpr const char* kTag = "[FacebookProvider] ";

std::mutex& PictureHostLock() {
    static std::mutex lock;
    return lock;
}
std::string& PictureHostValue() {
    static std::string value;
    return value;
}

}  // namespace

std::shared_ptr<FacebookProvider> FacebookProvider::Instance() {
    if (!sInstance) sInstance = std::make_shared<FacebookProvider>();
    return sInstance;
}

bool FacebookProvider::InstanceInitialized() { return sInstance && sInstance->Initialized(); }

std::string FacebookProvider::PictureHost() {
    std::lock_guard lock(PictureHostLock());
    return PictureHostValue();
}

void FacebookProvider::SetPictureHost(std::string base) {
    if (!base.empty() && base.back() != '/') base += '/';
    std::lock_guard lock(PictureHostLock());
    PictureHostValue() = std::move(base);
}

FacebookProvider::FacebookProvider() : SocialProvider(NETWORK_TYPE) {}

std::shared_ptr<Sdk::SocialSdk> FacebookProvider::Network() { return Sdk::SocialSdk::Shared(); }

std::weak_ptr<FacebookProvider> FacebookProvider::Weak() {
    return std::static_pointer_cast<FacebookProvider>(shared_from_this());
}

bool FacebookProvider::IsLoggedIn() const { return Network()->IsLoggedIn(); }

std::optional<Sdk::SocialAccessToken> FacebookProvider::CurrentAccessToken() const {
    return Network()->CurrentAccessToken();
}

std::string FacebookProvider::GetPlayerUserID() const {
    if (auto token = CurrentAccessToken()) return token->userId;
    return playerProfile_ ? playerProfile_->Id() : std::string();
}

void FacebookProvider::Init(Callback onComplete, Callback onFailed) {
    mInitializationCompleteCallback = std::move(onComplete);
    mInitializationFailedCallback = std::move(onFailed);
    if (Network()->IsInitialized()) {
        OnInitComplete();
        return;
    }
    auto weak = Weak();
    Network()->Init([weak] {
        if (auto self = weak.lock()) self->OnInitComplete();
    });
}

void FacebookProvider::OnInitComplete() {
    const bool loggedIn = IsLoggedIn();
    DebugLogger::Log(std::string(kTag) + "FB.Init completed. User logged in = " + (loggedIn ? "True" : "False"));
    if (loggedIn) {
        RequestProfile(false);
        return;
    }
    auto weak = Weak();
    Network()->LogInWithReadPermissions(SUPPORTED_READ_PERMISSIONS, [weak](const Sdk::SocialLoginResult& result) {
        if (auto self = weak.lock()) self->OnLoginResult(result);
    });
}

void FacebookProvider::OnLoginResult(const Sdk::SocialLoginResult& result) {
    if (!IsLoggedIn() || !result.error.empty()) {
        DebugLogger::Log(std::string(kTag) + "Login failed. Error: " + result.error);
        auto onFailed = std::move(mInitializationFailedCallback);
        mInitializationFailedCallback = nullptr;
        mInitializationCompleteCallback = nullptr;
        if (onFailed) onFailed();
        DispatchEventInitializationFailed();
        return;
    }
    if (CurrentAccessToken()) RequestProfile(true);
    auto weak = Weak();
    Network()->GetAppLink([weak](const Sdk::SocialAppLinkResult& link) {
        auto self = weak.lock();
        if (!self || link.url.empty()) return;
        const auto query = link.url.find('?');
        self->mAppLink = query == std::string::npos || query == 0 ? link.url : link.url.substr(0, query);
    });
}

void FacebookProvider::RequestProfile(bool afterLogin) {
    auto weak = Weak();
    Network()->Api(PROFILE_PATH, Sdk::SocialHttpMethod::Get, {{"fields", PROFILE_FIELDS}},
                    [weak, afterLogin](const Sdk::SocialApiResult& result) {
                        if (auto self = weak.lock()) self->OnProfileReply(result, afterLogin);
                    });
}

void FacebookProvider::OnProfileReply(const Sdk::SocialApiResult& result, bool afterLogin) {
    if (!AssertResult(result.error)) return;
    auto profile = PrepareProfile(result.rawResult);
    if (!profile) return;
    playerProfile_ = profile;
    if (afterLogin || !initialized_) {
        initialized_ = true;
        CompleteInitialization();
    }
}

void FacebookProvider::CompleteInitialization() {
    auto onComplete = std::move(mInitializationCompleteCallback);
    mInitializationCompleteCallback = nullptr;
    mInitializationFailedCallback = nullptr;
    if (onComplete) onComplete();
    DispatchEventInitializationComplete();
    RaiseLogged("InstanceInitializationComplete", InstanceInitializationComplete);
}

bool FacebookProvider::AssertResult(const std::string& error) const {
    if (error.empty()) return true;
    DebugLogger::Log(std::string(kTag) + "response error: " + error);
    return false;
}

std::shared_ptr<FacebookUserProfile> FacebookProvider::PrepareProfile(std::string_view json) {
    BrivoObjectPtr data;
    try {
        data = BrivoObject::FromJSONString(json);
    } catch (const std::exception& e) {
        AssertResult(std::string("unreadable profile reply: ") + e.what());
        return nullptr;
    }
    if (!data) {
        AssertResult("the profile reply holds no object");
        return nullptr;
    }
    return PrepareProfile(data);
}

std::shared_ptr<FacebookUserProfile> FacebookProvider::PrepareProfile(const BrivoObjectPtr& data) {
    const BrivoObject empty;
    const BrivoObject& reply = data ? *data : empty;
    const std::string id = reply.ContainsKey("uid") ? reply.SafeGetString("uid") : reply.SafeGetString("id", "");
    auto profile = std::make_shared<FacebookUserProfile>(id, NetworkType());
    profile->FirstName = reply.SafeGetString("first_name", "");
    profile->LastName = reply.SafeGetString("last_name", "");

    if (auto picture = reply.SafeGetValue<BrivoObjectPtr>("picture", nullptr)) {
        if (auto pictureData = picture->SafeGetValue<BrivoObjectPtr>("data", nullptr)) {
            const std::string url = pictureData->SafeGetString("url", "");
            if (HttpClient::IsValidUrl(url)) {
                profile->PhotoSmallURL = url;
                profile->PhotoMediumURL = url;
            } else if (!url.empty()) {
                DebugLogger::Log(std::string(kTag) + "Ignored a picture address that is not an absolute http or https URL");
            }
        }
    }
    if (profile->PhotoSmallURL.value_or("").empty()) {
        if (const std::string host = PictureHost(); !host.empty()) {
            profile->PhotoSmallURL = host + PercentEncode(id) + SMALL_PICTURE_SUFFIX;
            profile->PhotoMediumURL = host + PercentEncode(id) + MEDIUM_PICTURE_SUFFIX;
        }
    }
    AddProfileToCache(profile);
    DebugLogger::Log(std::string(kTag) + "PrepareProfile " + profile->ToJSONString(true));
    return profile;
}

}  // namespace Corvel::Social
