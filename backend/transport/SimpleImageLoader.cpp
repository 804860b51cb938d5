/*
 * Carries a picture from URL to callback in one routine per download. Load answers from the cache,
 * joins a loader in the active map, or registers a new loader and starts its routine. The routine
 * waits for a slot, has a worker fetch and decode the bytes, and resumes once the result has been
 * posted to the main thread; it then fills the cache, runs the callbacks and tears the loader
 * down. The slot count, the active map and the caches are static and unlocked, so they belong to
 * the main thread.
 */
#include "backend/transport/SimpleImageLoader.h"

#include "backend/record/DebugLogger.h"
#include "backend/record/ExceptionText.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Dispatcher.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace Corvel::Utils {

namespace {

constexpr const char* kTag = "[SimpleImageLoader] ";

// Read when a transfer starts, so a new value leaves running downloads alone but reaches a loader
// still waiting for its slot.
std::atomic<std::chrono::milliseconds::rep> g_timeoutMs{SimpleImageLoader::DEFAULT_TIMEOUT_MS.count()};

// An exchange that did not complete has no status to show, so the client's text is used, or the
// error's name when that is empty.
std::string ErrorText(const HttpResponse& response) {
    if (!response.Completed())
        return response.errorText.empty() ? std::string(HttpErrorName(response.error)) : response.errorText;
    return "HTTP " + std::to_string(response.status) + " " + HttpStatusName(response.status);
}

// Keeps the engine going when a caller's callback throws.
template <class F>
void Guarded(const std::string& url, F&& call) {
    try {
        call();
    } catch (...) {
        DebugLogger::Log(std::string(kTag) + "Error in a callback for " + url + ": " +
                         ExceptionText(std::current_exception(), "unknown error"));
    }
}

}  // namespace

SimpleImageLoader::ReleaseAtEnd::~ReleaseAtEnd() {
    if (loader) loader->Release();
}

// What the worker hands to the main thread: the texture, or why there is none.
struct SimpleImageLoader::DownloadResult {
    bool done = false;
    TexturePtr texture;
    std::string error;
};

void SimpleImageLoaderComponent::Dispose() {
    StopAllRoutines();
    GameObject::Destroy(this);
}

SimpleImageLoader::SimpleImageLoader(std::string url, TextureCallback callback, bool useCache)
    : Url_(std::move(url)), _useCache(useCache), _callback(std::move(callback)) {}

std::chrono::milliseconds SimpleImageLoader::DownloadTimeout() { return std::chrono::milliseconds(g_timeoutMs.load()); }

void SimpleImageLoader::SetDownloadTimeout(std::chrono::milliseconds timeout) { g_timeoutMs = timeout.count(); }

// Uses find rather than operator[], so that a miss leaves no empty entry behind.
TexturePtr SimpleImageLoader::CachedTexture(const std::string& url) {
    auto it = _cache.find(url);
    return it == _cache.end() ? nullptr : it->second;
}

SpritePtr SimpleImageLoader::CachedSprite(const std::string& url) {
    auto it = _spritesCache.find(url);
    return it == _spritesCache.end() ? nullptr : it->second;
}

// An empty string counts as blank, since all_of holds for an empty range. The unsigned char
// parameter matters: isspace is undefined for negative values, which plain char can give for
// non-ASCII bytes.
bool SimpleImageLoader::Blank(const std::string& url) {
    return std::all_of(url.begin(), url.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

SimpleImageLoader::Ptr SimpleImageLoader::Load(const std::string& url, TextureCallback callback, bool cache) {
    if (Blank(url)) return nullptr;
    if (cache) {
        if (auto cached = CachedTexture(url)) {
            if (callback) Guarded(url, [&] { callback(cached); });
            return nullptr;
        }
    }
    if (!HttpClient::IsValidUrl(url)) {
        DebugLogger::Log(std::string(kTag) + "Refused image address (not an absolute http or https URL): " + url);
        return nullptr;
    }
    auto loader = std::make_shared<SimpleImageLoader>(url, std::move(callback), cache);
    if (auto active = _activeLoaders.find(url); active != _activeLoaders.end()) {
        loader->host_ = active->second;
        // The owner holds joined loaders strongly and they hold it weakly, so there is no
        // ownership cycle and a caller may drop the returned pointer.
        active->second->_parasiteLoaders.push_back(loader);
        return loader;
    }
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) {
        DebugLogger::Log(std::string(kTag) + "No engine to run the download of " + url);
        return nullptr;
    }
    // Registered even while it waits for a slot, so a second load of the URL joins it already
    // then.
    _activeLoaders[url] = loader;
    if (!_gameObject) {
        GameObject& object = engine->CreateObject(OBJECT_NAME);
        object.KeepAcrossScenes();
        _gameObject = &object;
    }
    // A component per loader lets Destroy stop this routine without touching the other downloads.
    auto& component = _gameObject->AddComponent<SimpleImageLoaderComponent>();
    loader->_component = &component;
    component.StartRoutine(Download(loader));
    return loader;
}

SimpleImageLoader::Ptr SimpleImageLoader::LoadSprite(const std::string& url, SpriteCallback callback, bool cache) {
    if (cache) {
        if (auto cached = CachedSprite(url)) {
            if (callback) Guarded(url, [&] { callback(cached); });
            return nullptr;
        }
    }
    return Load(
        url,
        [url, callback = std::move(callback), cache](const TexturePtr& texture) {
            // Looked up again because another load of the URL may have stored its sprite since: of
            // two joined caching calls, the second gets the first one's sprite.
            SpritePtr sprite = cache ? CachedSprite(url) : nullptr;
            if (!sprite) sprite = MakeSprite(texture);
            if (cache) _spritesCache[url] = sprite;
            if (callback) callback(sprite);
        },
        true);
}

SpritePtr SimpleImageLoader::MakeSprite(const TexturePtr& texture) {
    auto sprite = std::make_shared<Sprite>();
    sprite->width = texture->width;
    sprite->height = texture->height;
    sprite->pivot = SPRITE_PIVOT;
    // Shares the texture's pixels rather than copying them.
    sprite->rgba = std::shared_ptr<const std::vector<std::uint8_t>>(texture, &texture->pixels);
    return sprite;
}

std::shared_ptr<SimpleImageLoader::DownloadResult> SimpleImageLoader::StartTransfer() {
    auto result = std::make_shared<DownloadResult>();
    HttpOptions options;
    options.timeout = DownloadTimeout();
    options.maxBodyBytes = PICTURE_LIMITS.maxBytes;
    options.cancel = transfer_.Token();
    // Fetched here on the main thread, because the callback below runs on a worker.
    Dispatcher* dispatcher = &Engine::Current().GetDispatcher();
    HttpClient().GetAsync(Url_, std::move(options), [dispatcher, result](HttpResponse response) {
        // The worker fills an object of its own; result is written only by the posted lambda, so
        // the routine reads it without a lock.
        auto decoded = std::make_shared<DownloadResult>();
        if (!response.IsSuccess()) {
            decoded->error = ErrorText(response);
        } else {
            auto image = DecodeImage(response.body, &decoded->error, PICTURE_LIMITS);
            if (image) decoded->texture = std::make_shared<const Texture>(std::move(*image));
        }
        dispatcher->Post([result, decoded] {
            *result = *decoded;
            // Set after the copy, which has just overwritten the flag with decoded's false.
            result->done = true;
        });
    });
    return result;
}

Wait SimpleImageLoader::UntilDone(std::shared_ptr<DownloadResult> result) {
    return WaitUntil([result = std::move(result)] { return result->done; });
}

// The capturing lambdas live in the plain functions above: GCC 12 (Debian 12) mislays a local
// that a lambda inside a coroutine captures by value when a co_await operand captures it too.
Routine SimpleImageLoader::Download(Ptr self) {
    // Ends the bookkeeping also when the engine stops the routine early.
    ReleaseAtEnd releaseAtEnd{self};

    while (_loadersCount >= MAX_LOADERS_COUNT) co_await NextFrame();
    // No co_await stands between the loop's test and this line, so no other routine can take the
    // same slot in between.
    ++_loadersCount;
    // Tells Release that there is a slot to give back; a loader stopped while waiting must not
    // lower the count.
    self->counted_ = true;

    std::shared_ptr<DownloadResult> result = self->StartTransfer();
    co_await UntilDone(result);

    if (result->texture) {
        // Cached before the callbacks run, so a callback that loads the same URL with cache set is
        // served at once.
        if (self->_useCache) _cache[self->Url_] = result->texture;
        self->InvokeCallback(result->texture);
    } else {
        DebugLogger::Log(std::string(kTag) + "Error loading image: " + self->Url_ + " - " + result->error);
    }
    self->Destroy();
}

void SimpleImageLoader::InvokeCallback(const TexturePtr& texture) {
    // Moved out before the call, so that a Cancel made inside the callback does not destroy the
    // function while it runs.
    if (auto callback = std::move(_callback)) {
        _callback = nullptr;
        Guarded(Url_, [&] { callback(texture); });
    }
    // The loop runs over a local list, because a Cancel inside a callback erases from the member
    // vector.
    auto joined = std::move(_parasiteLoaders);
    _parasiteLoaders.clear();
    for (auto& loader : joined) {
        loader->host_.reset();
        if (auto callback = std::move(loader->_callback)) {
            loader->_callback = nullptr;
            Guarded(Url_, [&] { callback(texture); });
        }
    }
}

void SimpleImageLoader::Cancel() {
    _callback = nullptr;
    // The locked pointer keeps the owner alive while StopIfUnwanted may drop the references held
    // elsewhere.
    if (auto host = host_.lock()) {
        // A joined loader holds no slot and no download of its own: it only stops waiting.
        host_.reset();
        auto& list = host->_parasiteLoaders;
        list.erase(std::remove(list.begin(), list.end(), shared_from_this()), list.end());
        host->StopIfUnwanted();
        return;
    }
    StopIfUnwanted();
}

void SimpleImageLoader::StopIfUnwanted() {
    // A caching download still fills the cache; one that others wait for keeps running for them.
    if (_useCache || _callback || !_parasiteLoaders.empty() || released_) return;
    Destroy();
}

void SimpleImageLoader::Release() {
    if (released_) return;
    released_ = true;
    if (counted_) {
        counted_ = false;
        --_loadersCount;
    }
    transfer_.Cancel();
    // A joined loader shares the URL but never owned the entry; comparing pointers keeps it from
    // removing another loader's.
    if (auto it = _activeLoaders.find(Url_); it != _activeLoaders.end() && it->second.get() == this)
        _activeLoaders.erase(it);
}

void SimpleImageLoader::Destroy() {
    // Release drops the active map's reference and Dispose stops the routine that holds another,
    // so without this pointer the object could die halfway through.
    auto keepAlive = shared_from_this();
    Release();
    if (auto* component = _component.Get()) {
        _component.Reset();
        component->Dispose();
    }
}

}  // namespace Corvel::Utils
