#pragma once
// ImageLoader: the earlier loader of one level's files, kept beside LevelDataLoader (which the
// sequencer uses); nothing in the level flow makes one. It reads the level from the cache when all
// three cache files are there, else downloads the three files from its own root at once and
// caches them (pictures re-encoded as JPEG).
//
// Contract:
// - Main thread only. Made with Create and started with StartLoad; its answers keep it alive and
//   are dropped once `mono` is destroyed.
// - OnLoadColmlete (the record) is raised once, when the shapes read as a playable file and both
//   pictures are there; OnLoadFailed (an error text) at most once, for a file that cannot be
//   fetched or read, so a caller is never left waiting.
// - Whatever comes from outside is checked as LevelDataLoader checks it (JPEG only, size caps);
//   cache names are built from numbers only; the root must be an absolute http(s) URL.

#include "game/level/LevelData.h"
#include "platform/engine/Component.h"
#include "platform/engine/HttpGet.h"
#include "platform/engine/Ref.h"
#include "platform/runtime/Event.h"

#include <chrono>
#include <memory>
#include <string>

class ImageLoader : public std::enable_shared_from_this<ImageLoader> {
public:
    // Its own root (the legacy path "vlx/5/"); the program's default is the local content host.
    static inline std::string url = "http://127.0.0.1:47782/vlx/5/";
    // The downloads have no time-out of their own; the host needs one.
    static constexpr std::chrono::milliseconds DOWNLOAD_TIMEOUT{30000};
    static constexpr int CLEARED_FILES = 100;  // cache numbers ClearUselessData looks at
    static constexpr int JPEG_QUALITY = 90;

    enum class LoadType { DEFAULT = 0, LOCAL = 1, WEB = 2 };

    Corvel::Event<ImageLoader*, LevelDataPtr> OnLoadColmlete;
    Corvel::Event<ImageLoader*, std::string> OnLoadFailed;

    static std::shared_ptr<ImageLoader> Create(Corvel::Component& mono, int levelInd);

    // Loads file index + 1 (the argument `loadType` is not consulted).
    void StartLoad(int index, LoadType loadType);

    int levelInd() const { return levelInd_; }
    const LevelDataPtr& levelData() const { return levelData_; }
    int LoadedLevels = 0;  // never used

    // Private to Create; public only for std::make_shared.
    struct Token {};
    ImageLoader(Token, Corvel::Component& mono, int levelInd);

private:
    void ClearUselessData();
    void LoadFromStorage(int fileNumber);
    void LoadFromWeb(int fileNumber, bool upload);
    void DownloadImage(const std::string& fileUrl, const std::string& cacheName, int index, bool upload);
    void DownloadJson(const std::string& fileUrl, const std::string& cacheName, bool upload);
    void CheckLoaded();
    // Once all three files have arrived without a playable record: reported, the cache dropped.
    void CheckAllArrived(bool fromCache);
    void Fail(const std::string& error);
    void DropCache(int fileNumber);
    bool Alive() const { return static_cast<bool>(mono_); }

    Corvel::Ref<Corvel::Component> mono_;
    int levelInd_;
    LevelDataPtr levelData_;
    int fileNumber_ = 0;  // the file StartLoad loads
    int arrived_ = 0;    // files of this load that have been read or answered
    bool done_ = false;  // reported, one way or the other
};
