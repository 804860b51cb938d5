#pragma once
// LevelDataLoader: fetches one level's content (two JPEG pictures and the shapes file) from the
// built-in files (files 1 to 3), the local cache, or a content root, checks it and reports either
// a complete LevelData or one failure.
//
// Contract:
// - Main thread only. Made with Create (it is shared: its routines and HTTP answers keep it alive)
//   and started once with StartLoad; nothing runs before.
// - Events are raised on the main thread, never inside StartLoad: OnWebLoading (file number) when a
//   content root is chosen as the source; OnLoadColmlete (the record) once it is complete and
//   valid; OnLoadFailed at most once per loader.
// - Every loader ends in exactly one of OnLoadColmlete and OnLoadFailed, except one whose file is
//   beyond a count catalogue that answered: it reports a failure too, so the sequencer is never left
//   waiting behind its shutter.
// - The routines run on `mono`; once it is destroyed the loader does nothing further.
//
// Shared by all loaders of a run: the hash catalogue, the failure count and the content root in use.
// The third failing loader switches every later load to the fallback root, once per run.

#include "game/level/LevelData.h"
#include "platform/engine/Component.h"
#include "platform/engine/HttpGet.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/runtime/Event.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel {
class BrivoObject;
}

class LevelDataLoader : public std::enable_shared_from_this<LevelDataLoader> {
public:
    static constexpr double FETCH_GAP_SECONDS = 0.1;  // real time between the three fetches
    static constexpr std::chrono::milliseconds CATALOGUE_TIMEOUT{5000};
    static constexpr std::chrono::milliseconds FILE_TIMEOUT{10000};
    // The version catalogue has no time-out of its own; the host needs one.
    static constexpr std::chrono::milliseconds VERSION_TIMEOUT{30000};
    static constexpr int FALLBACK_FAIL_COUNT = 3;
    static constexpr int DEFAULT_LEVEL_COUNT = 100;
    static constexpr int BUILTIN_LEVEL_COUNT = 3;
    static constexpr int PICTURE_WIDTH = 800, PICTURE_HEIGHT = 500;
    // Content that stays invalid after this many forced downloads is reported as a failure.
    static constexpr int MAX_FORCED_DOWNLOADS = 1;
    // Caps on what a content host may send.
    static constexpr std::size_t MAX_PICTURE_BYTES = std::size_t{8} << 20;
    static constexpr std::size_t MAX_TEXT_BYTES = std::size_t{1} << 20;
    static constexpr int MAX_PICTURE_SIDE = 4096;

    static constexpr const char* LEVEL_COUNT_KEY = "levelCount";
    static constexpr const char* IMAGES_VERSION_KEY = "imagesVersion";
    static constexpr const char* LOCAL_IMAGES_VERSION_KEY = "localImagesVersion";
    static constexpr const char* HASHES_FILE = "hashes.json";
    static constexpr const char* VERSION_FILE = "version.json";

    enum class LoadType { DEFAULT = 0, LOCAL = 1, WEB = 2 };
    struct LoadFailData {
        int levelInd = 0;  // the file number
        std::string url;   // the loader's root at the failure
    };
    struct LevelCountData {
        int count = 0;
    };
    struct ImageVersionData {
        int version = 0;
    };


    Corvel::Event<LevelDataLoader*, LevelDataPtr> OnLoadColmlete;
    Corvel::Event<LevelDataLoader*> OnLevelCountEnded;  // never raised
    Corvel::Event<LevelDataLoader*, int> OnWebLoading;
    Corvel::Event<LevelDataLoader*, LoadFailData> OnLoadFailed;

    static std::shared_ptr<LevelDataLoader> Create(Corvel::Component& mono, int levelInd);

    void StartLoad(LoadType loadType);

    int levelInd() const { return levelInd_; }
    const std::string& url() const { return url_; }
    bool stop() const { return stop_; }
    int imagesVersion() const { return imagesVersion_; }
    int localImagesVersion() const { return localImagesVersion_; }

    // The hash of a file number, "" when none is known.
    static std::string GetImageHash(int levelInd);
    static int LoadFailCount() { return loadFailCount_; }
    // Forgets what the loaders of this run shared (catalogue, failures, root), as at start.
    static void ResetForTesting();
    static int CurrentLinkInd() { return currentLinkInd_; }
    // The three names of a file number: first picture, second picture, shapes file.
    static std::array<std::string, 3> GetFilesPaths(int fileNumber);
    // The usable roots of LoaderConfig::imagesUrl: absolute http(s) URLs ending in "/"; others are
    // dropped with a log line.
    static std::vector<std::string> ContentRoots();
    // The last usable root ("" when there is none): a failure from it is final.
    static std::string LastRoot();
    static bool IsContentRoot(const std::string& url);
    // A level picture from outside: a JPEG within the size caps, decoded into a fresh texture;
    // nullptr with `error` set otherwise.
    static std::shared_ptr<Corvel::Texture2D> DecodePicture(const std::vector<std::uint8_t>& bytes,
                                                            std::string* error);

    // Private to Create; public only for std::make_shared.
    struct Token {};
    LevelDataLoader(Token, Corvel::Component& mono, int levelInd);

private:
    enum class Source { Builtin, Cache, Web };

    void CheckImagesVersion();
    void CheckLocalImagesVersion();
    void CheckLevelCount();
    void OnLevelCount(const Corvel::HttpGetResult& result, int savedCount);
    void RunLoad();
    void StartSequence(Source source, bool upload, bool force);
    static Corvel::Routine FetchSequence(std::shared_ptr<LevelDataLoader> self, int generation, Source source,
                                         bool upload);
    void Fetch(int generation, Source source, int part, bool upload);
    void DownloadImage(int generation, const std::string& fileUrl, int index, bool upload);
    void DownloadJson(int generation, const std::string& fileUrl, bool upload);
    static Corvel::Routine StoreDownloadedImage(std::shared_ptr<LevelDataLoader> self, int generation,
                                                std::string fileUrl, int index, bool upload,
                                                std::vector<std::uint8_t> bytes);
    void ReadImage(int generation, const std::string& name, int index, Source source);
    void ReadJson(int generation, const std::string& name, Source source);
    void SetPicture(int index, std::shared_ptr<Corvel::Texture2D> texture);
    void CheckLoaded(int generation);
    void RiseOnLoadFailed();

    void HandleHashes();
    void ReadImagesHashFromFile();
    void GetImagesHash();
    static void SaveImageToFile(std::vector<std::uint8_t> bytes, int fileNumber, int index);
    static void SaveJsonOnStorage(std::string text, int fileNumber);
    static void SaveImagesHashJsonOnStorage(std::string text);
    static void SaveWithRetry(std::string name, std::vector<std::uint8_t> bytes, std::string noSpaceLine);

    bool MonoAlive() const { return static_cast<bool>(mono_); }
    std::string CountRoot() const;

    Corvel::Ref<Corvel::Component> mono_;
    int levelInd_;
    LevelDataPtr levelData_;
    std::string url_;
    bool stop_ = false;
    char slashSymbol_ = '/';
    int imagesVersion_ = 0, localImagesVersion_ = 0;
    bool loadStarted_ = false;
    int generation_ = 0;        // one per attempt; answers of an earlier attempt are dropped
    int arrived_ = 0;           // fetches of this attempt that have ended
    bool unreadable_ = false;   // a fetch of this attempt gave content that cannot be read
    int forcedDownloads_ = 0;
    bool completed_ = false;

    static inline std::shared_ptr<Corvel::BrivoObject> imageHashes_;
    static inline bool inHashesLoad_ = false;
    static inline bool netHashesGot_ = false;
    static inline int loadFailCount_ = 0;
    static inline int currentLinkInd_ = 0;
};
