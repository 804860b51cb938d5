#pragma once
// SimpleImageLoader: downloads a picture from an http(s) URL and hands it to a callback as a
// texture (the decoded RGBA picture) or as a sprite covering the whole texture.
//
// - Process-wide caches of textures and sprites by URL (never emptied). A load with `cache` set
//   whose picture is cached gets it inside the call, and the call returns none.
// - Loads of a URL whose download is running join it: one download, every callback gets the same
//   texture, the owner's first.
// - At most MAX_LOADERS_COUNT downloads run at once; the others wait, testing once per frame.
// - The download goes through the libcurl client with DownloadTimeout() and a body cap of
//   PICTURE_LIMITS.maxBytes; decoding refuses pictures beyond PICTURE_LIMITS. Any failure (HTTP
//   error, refused or undecodable picture) logs "[SimpleImageLoader] Error loading image: <url> -
//   <why>" once and calls no callback; the URL is no longer active, so a later load tries again.
// - Only absolute http and https URLs are loaded; a blank URL does nothing, another one is refused
//   with a log line. Either way the call returns none.
// - Cancel drops the loader's callback. A joined loader only leaves its owner's list. An owner
//   that does not fill the cache and that no joined loader still waits for stops its download
//   and frees its slot (only when it had taken one).
//
// The downloads run as routines of components on one kept object, "[SimpleImageLoader]", of
// Engine::Current(). Other callbacks run on the main thread, in a frame after the call; a callback
// that throws is logged and the others still run. Main thread only; decoding runs on the worker
// that received the bytes.

#include "platform/engine/Component.h"
#include "platform/engine/ImageCodec.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/runtime/CancellationToken.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Vector2.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvel::Utils {

using Texture = RgbaImage;
using TexturePtr = std::shared_ptr<const Texture>;

// Runs one loader's download routine.
class SimpleImageLoaderComponent : public Component {
public:
    // Stops every routine on the component and destroys it.
    void Dispose();
};

class SimpleImageLoader : public std::enable_shared_from_this<SimpleImageLoader> {
public:
    using TextureCallback = std::function<void(const TexturePtr&)>;
    using SpriteCallback = std::function<void(const SpritePtr&)>;
    using Ptr = std::shared_ptr<SimpleImageLoader>;

    static constexpr int MAX_LOADERS_COUNT = 3;
    static constexpr Vector2 SPRITE_PIVOT{0.5f, 0.5f};
    static constexpr const char* OBJECT_NAME = "[SimpleImageLoader]";
    static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT_MS{30000};
    static constexpr ImageLimits PICTURE_LIMITS{4096, 4096, std::size_t{8} << 20};

    // A loader, or none when the callback was served from the cache, or the URL is blank or refused.
    static Ptr Load(const std::string& url, TextureCallback callback, bool cache);
    // A loader, or none when served from a cache at once. The texture is always cached; `cache`
    // decides whether the sprite is.
    static Ptr LoadSprite(const std::string& url, SpriteCallback callback, bool cache);

    void Cancel();
    const std::string& Url() const { return Url_; }

    // The whole-download time-out (DEFAULT_TIMEOUT_MS until set).
    static std::chrono::milliseconds DownloadTimeout();
    static void SetDownloadTimeout(std::chrono::milliseconds timeout);

    // State, for checks.
    static int LoadersCount() { return _loadersCount; }
    static std::size_t ActiveLoadersCount() { return _activeLoaders.size(); }
    static TexturePtr CachedTexture(const std::string& url);
    static SpritePtr CachedSprite(const std::string& url);

    // Made by Load only; public for make_shared.
    SimpleImageLoader(std::string url, TextureCallback callback, bool useCache);

private:
    struct DownloadResult;
    struct ReleaseAtEnd {
        Ptr loader;
        ~ReleaseAtEnd();
    };

    static Routine Download(Ptr self);
    std::shared_ptr<DownloadResult> StartTransfer();
    static Wait UntilDone(std::shared_ptr<DownloadResult> result);
    static SpritePtr MakeSprite(const TexturePtr& texture);
    static bool Blank(const std::string& url);
    void InvokeCallback(const TexturePtr& texture);
    void StopIfUnwanted();
    // Leaves the active map, frees the slot, stops the transfer; safe to call again.
    void Release();
    // Release, then disposes the component.
    void Destroy();

    static inline int _loadersCount = 0;
    static inline std::map<std::string, TexturePtr> _cache;
    static inline std::map<std::string, SpritePtr> _spritesCache;
    static inline std::map<std::string, Ptr> _activeLoaders;
    static inline Ref<GameObject> _gameObject;

    std::string Url_;
    bool _useCache;
    TextureCallback _callback;
    std::vector<Ptr> _parasiteLoaders;
    Ref<SimpleImageLoaderComponent> _component;
    std::weak_ptr<SimpleImageLoader> host_;  // the owner, for a joined loader
    CancellationSource transfer_;
    bool counted_ = false;
    bool released_ = false;
};

}  // namespace Corvel::Utils
