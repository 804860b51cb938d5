/*
 * Turns a file number into a checked level record, trying the built-in files, then the data
 * folder, then a web root. StartLoad asks for the version, count and hash catalogues; the count
 * step leads to RunLoad, which picks the source, and a routine then fetches two pictures and a
 * shapes text. Fetched content ends up in CheckLoaded, which raises the record, forces another
 * download or gives up through RiseOnLoadFailed. A generation number ties answers to their
 * attempt. The failure count, root index and hash catalogue are static, so one loader's failures
 * change where later ones download from.
 */
#include "game/level/LevelDataLoader.h"

#include "backend/record/BrivoObject.h"
#include "game/app/EventController.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/TestLogic.h"
#include "game/services/AnalyticCore.h"
#include "platform/engine/BuiltinFiles.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

using Corvel::EngineLog;

namespace {

Corvel::Engine& Host() { return Corvel::Engine::Current(); }

// An integer field of a downloaded JSON object, read without splicing the text into anything.
std::optional<int> ReadIntField(const std::string& text, const char* key) {
    // Parsing with exceptions off yields a discarded value for bad text, so callers get nullopt
    // instead of a throw inside an HTTP callback.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    auto it = json.find(key);
    // Only a JSON integer counts: 12 passes, while 12.0, a quoted 12 and true give nullopt.
    if (it == json.end() || !it->is_number_integer()) return std::nullopt;
    // Read as 64 bits first so the range is tested before narrowing: 3000000000 is refused here
    // instead of turning into a negative int.
    auto v = it->get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
}

// Picks the most specific reason: the transport error, then a status such as HTTP 404, and "no
// body" for a successful but empty answer, which callers also treat as a failure.
std::string ErrorText(const Corvel::HttpGetResult& r) {
    if (!r.error.empty()) return r.error;
    if (!r.IsSuccess()) return "HTTP " + std::to_string(r.status);
    return "no body";
}

}  // namespace

// Clears the static members alone; a loader that already exists keeps its own url_, generation_
// and stop_.
void LevelDataLoader::ResetForTesting() {
    imageHashes_.reset();
    inHashesLoad_ = netHashesGot_ = false;
    loadFailCount_ = currentLinkInd_ = 0;
}

// A shared_ptr must own the object before StartLoad, because shared_from_this throws without an
// owner.
std::shared_ptr<LevelDataLoader> LevelDataLoader::Create(Corvel::Component& mono, int levelInd) {
    return std::make_shared<LevelDataLoader>(Token{}, mono, levelInd);
}

// url_ begins at the first usable root so that CheckImagesVersion has one to ask; CheckLevelCount
// and RunLoad replace it later.
LevelDataLoader::LevelDataLoader(Token, Corvel::Component& mono, int levelInd)
    : mono_(mono), levelInd_(levelInd), levelData_(std::make_shared<LevelData>(levelInd)) {
    auto roots = ContentRoots();
    url_ = roots.empty() ? "" : roots.front();
}

// ---- roots

bool LevelDataLoader::IsContentRoot(const std::string& url) {
    // The lower-case copy serves the scheme test. It has the same length as url, so hostStart fits
    // both. The unsigned char parameter matters because tolower is undefined for most negative
    // values.
    auto lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t hostStart = 0;
    if (lower.starts_with("http://")) hostStart = 7;
    else if (lower.starts_with("https://")) hostStart = 8;
    else return false;
    // The final slash is required because callers append file names directly. A bare https scheme
    // is 8 characters long, not more than hostStart, so it is refused before url[hostStart] is
    // read.
    if (url.size() <= hostStart || url[hostStart] == '/' || !url.ends_with('/')) return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

// Configuration order is kept, and positions matter because currentLinkInd_ indexes this filtered
// list: with a refused entry followed by A and B, index 0 is A.
std::vector<std::string> LevelDataLoader::ContentRoots() {
    std::vector<std::string> roots;
    for (const auto& root : TestLogic::LoaderConfig.imagesUrl) {
        if (IsContentRoot(root)) roots.push_back(root);
        else EngineLog::Error("[LevelDataLoader] content root refused (not an absolute http(s) URL ending in /): " + root);
    }
    return roots;
}

std::string LevelDataLoader::LastRoot() {
    auto roots = ContentRoots();
    return roots.empty() ? "" : roots.back();
}

// The shared failure count decides the rank: the main link below 3 failures, the fallback link
// from 3 on.
std::string LevelDataLoader::CountRoot() const {
    // The remote roots serve the count catalogue; without a usable one the configured root of the
    // same rank stands in.
    bool fallback = loadFailCount_ >= FALLBACK_FAIL_COUNT;
    std::optional<std::string> remote;
    if (auto* logic = TestLogic::Instance())
        remote = fallback ? logic->GetCDNFallbackImagesLink() : logic->GetCDNImagesLink();
    if (remote && IsContentRoot(*remote)) return *remote;
    if (remote) EngineLog::Error("[LevelDataLoader] content root refused (not an absolute http(s) URL ending in /): " + *remote);
    auto roots = ContentRoots();
    if (roots.empty()) return "";
    // With a single root the fallback rank becomes min(1, 0) = 0, so that root is used again.
    return roots[std::min<std::size_t>(fallback ? 1 : 0, roots.size() - 1)];
}

// The order is a contract with Fetch: 0 and 1 are the pictures, 2 is the shapes text. File 7 gives
// img5_7_0.jpg, img5_7_1.jpg and json5_7_data.json.
std::array<std::string, 3> LevelDataLoader::GetFilesPaths(int fileNumber) {
    // Built from the number alone, so no name from outside reaches the file system.
    auto n = std::to_string(fileNumber);
    return {"img5_" + n + "_0.jpg", "img5_" + n + "_1.jpg", "json5_" + n + "_data.json"};
}

// ---- start

void LevelDataLoader::StartLoad(LoadType) {
    slashSymbol_ = '/';
    // Has to precede CheckLevelCount, which overwrites the url_ this request is built from.
    CheckImagesVersion();
    CheckLocalImagesVersion();
    CheckLevelCount();
    HandleHashes();
}

void LevelDataLoader::CheckImagesVersion() {
    auto* http = Host().Http();
    if (!http || url_.empty()) return;
    // The catalogue lies one directory above the root. A failed or unreadable answer leaves
    // imagesVersion_ and the stored preference as they were.
    http->Get(url_ + "../" + VERSION_FILE, VERSION_TIMEOUT, [self = shared_from_this()](const Corvel::HttpGetResult& r) {
        if (!r.IsSuccess() || r.body.empty()) {
            EngineLog::Log(ErrorText(r));
            return;
        }
        auto version = r.body.size() <= MAX_TEXT_BYTES ? ReadIntField(r.BodyText(), "version") : std::nullopt;
        if (!version) {
            EngineLog::Error("[LevelDataLoader] version catalogue unreadable");
            return;
        }
        self->imagesVersion_ = *version;
        EngineLog::Log("Версия изображений -  " + std::to_string(*version));
        PlayerPrefsHelper::StoreInt(IMAGES_VERSION_KEY, *version);
    });
}

// Runs synchronously. An absent file and a missing or non-integer field end alike: one log line,
// with localImagesVersion_ unchanged.
void LevelDataLoader::CheckLocalImagesVersion() {
    auto* files = Host().GetBuiltinFiles();
    auto text = files ? files->ReadText(VERSION_FILE) : std::nullopt;
    auto version = text ? ReadIntField(*text, "version") : std::nullopt;
    if (!version) {
        EngineLog::Log(std::string("[LevelDataLoader] built-in ") + VERSION_FILE + " unreadable");
        return;
    }
    EngineLog::Log("Версия локальных изображений -  " + std::to_string(*version));
    localImagesVersion_ = *version;
    PlayerPrefsHelper::StoreInt(LOCAL_IMAGES_VERSION_KEY, *version);
}

void LevelDataLoader::CheckLevelCount() {
    url_ = CountRoot();
    // Composed before RunLoad can run, since RunLoad points url_ at a content root, which may
    // differ from the count root.
    auto request = url_ + "images.json";
    EngineLog::Error(request);
    int saved = Host().Prefs().GetInt(LEVEL_COUNT_KEY, DEFAULT_LEVEL_COUNT);
    auto* http = Host().Http();
    // A saved count that covers the file starts the load without waiting for the network, and the
    // catalogue is still requested to refresh the count. With 100 saved, file 40 starts at once
    // and file 120 waits for the answer.
    if (saved >= levelInd_) {
        loadStarted_ = true;
        RunLoad();
    }
    if (!http || url_.empty()) {
        // No request can be made, so a made-up failed result takes the failure branch of
        // OnLevelCount, which starts the load anyway; cached files may still serve it.
        if (!loadStarted_) OnLevelCount(Corvel::HttpGetResult{0, {}, "no content root"}, saved);
        return;
    }
    http->Get(request, CATALOGUE_TIMEOUT, [self = shared_from_this(), saved](const Corvel::HttpGetResult& r) {
        self->OnLevelCount(r, saved);
    });
}

// A catalogue that fails to answer does not block the level: the load starts whatever the saved
// count says. loadStarted_ keeps a loader that began early from running twice.
void LevelDataLoader::OnLevelCount(const Corvel::HttpGetResult& r, int savedCount) {
    if (!r.IsSuccess() || r.body.empty()) {
        EngineLog::Log(ErrorText(r));
        if (!loadStarted_) {
            loadStarted_ = true;
            RunLoad();
        }
        return;
    }
    int count = savedCount;
    auto parsed = r.body.size() <= MAX_TEXT_BYTES ? ReadIntField(r.BodyText(), "count") : std::nullopt;
    // A new count is announced and stored even if this loader has already started, so later
    // loaders compare against it.
    if (parsed) {
        LevelCountData data{*parsed};
        count = data.count;
        EngineLog::Log("Всего " + std::to_string(count) + " уровней");
        EventController::Invoke(EventMessage::OnLevelCountUpdated, count);
        PlayerPrefsHelper::StoreInt(LEVEL_COUNT_KEY, count);
    } else {
        EngineLog::Error("[LevelDataLoader] count catalogue unreadable; the saved count decides");
    }
    if (loadStarted_) return;
    // File 120 runs when the answer says 150 and fails when it says 110. After an unreadable
    // catalogue, count is still savedCount, which is below levelInd_ here, because otherwise the
    // load would already have started.
    if (count >= levelInd_) {
        loadStarted_ = true;
        RunLoad();
    } else {
        // A file the server does not have: reported, so that no one waits for it.
        EngineLog::Error("[LevelDataLoader] file " + std::to_string(levelInd_) + " is beyond the level count " +
                         std::to_string(count));
        RiseOnLoadFailed();
    }
}

// ---- source choice and the three loads

void LevelDataLoader::RunLoad() {
    auto roots = ContentRoots();
    // The shared index can pass the end after a switch to the fallback: with one root, 1 is
    // brought back to 0. The guard is needed because clamp on an empty list would get an upper
    // bound of -1, below its lower one.
    if (!roots.empty()) currentLinkInd_ = std::clamp(currentLinkInd_, 0, static_cast<int>(roots.size()) - 1);
    url_ = roots.empty() ? "" : roots[static_cast<std::size_t>(currentLinkInd_)];
    auto n = std::to_string(levelInd_);
    EngineLog::Error("RunLoad " + n);
    EngineLog::Error(url_);
    auto names = GetFilesPaths(levelInd_);
    auto* builtin = Host().GetBuiltinFiles();
    auto* data = Host().GetDataFolder();
    auto all = [&](auto&& exists) { return std::all_of(names.begin(), names.end(), exists); };
    // A source qualifies only if it holds all three files, so a partly cached level is downloaded
    // whole. A low file number with a built-in file absent falls through to the cache.
    if (levelInd_ <= BUILTIN_LEVEL_COUNT && builtin && all([&](const std::string& f) { return builtin->Exists(f); })) {
        EngineLog::Log("Загрузка уровня " + n + " из данных игры");
        StartSequence(Source::Builtin, false, false);
    } else if (data && all([&](const std::string& f) { return data->Exists(f); })) {
        EngineLog::Log("Загрузка уровня " + n + " из кеша");
        StartSequence(Source::Cache, false, false);
    } else {
        EngineLog::Log("Загрузка уровня " + n + " из СДН");
        // Raised before StartSequence, so listeners hear of the web load before it can fail for
        // want of a root.
        OnWebLoading.Raise(this, levelInd_);
        StartSequence(Source::Web, true, false);
    }
}

void LevelDataLoader::StartSequence(Source source, bool upload, bool force) {
    // An unforced web load stops here if the cache already holds the level. A forced one skips
    // this test, because the cached files may be the ones just rejected.
    if (source == Source::Web && !force) {
        auto* data = Host().GetDataFolder();
        auto names = GetFilesPaths(levelInd_);
        if (data && std::all_of(names.begin(), names.end(), [&](const std::string& f) { return data->Exists(f); }))
            return;
    }
    if (source == Source::Web && url_.empty()) {
        EngineLog::Error("[LevelDataLoader] no usable content root");
        RiseOnLoadFailed();
        return;
    }
    // The new number makes pending answers and waits of the previous attempt drop out, and the
    // per-attempt counters restart with it. forcedDownloads_ is not reset, as it limits the
    // loader's whole life.
    ++generation_;
    arrived_ = 0;
    unreadable_ = false;
    if (!MonoAlive()) return;
    mono_->StartRoutine(FetchSequence(shared_from_this(), generation_, source, upload));
}

// Static with self by value, so the routine's own frame keeps the loader alive across its waits.
Corvel::Routine LevelDataLoader::FetchSequence(std::shared_ptr<LevelDataLoader> self, int generation, Source source,
                                               bool upload) {
    for (int part = 0; part < 3; ++part) {
        if (part > 0) co_await Corvel::WaitRealSeconds(FETCH_GAP_SECONDS);
        // Tested after the wait, since a newer attempt may have begun meanwhile and would
        // otherwise receive this one's remaining files.
        if (self->generation_ != generation) co_return;
        self->Fetch(generation, source, part, upload);
    }
}

// Web and local names differ: part 1 of file 7 is 7_1.jpg under the root but img5_7_1.jpg in the
// cache.
void LevelDataLoader::Fetch(int generation, Source source, int part, bool upload) {
    auto names = GetFilesPaths(levelInd_);
    auto& name = names[static_cast<std::size_t>(part)];
    if (source == Source::Web) {
        auto n = std::to_string(levelInd_);
        if (part < 2) DownloadImage(generation, url_ + n + "_" + std::to_string(part) + ".jpg", part, upload);
        else DownloadJson(generation, url_ + n + "_data.json", upload);
    } else if (part < 2) {
        ReadImage(generation, name, part, source);
    } else {
        ReadJson(generation, name, source);
    }
}

// ---- downloads

std::shared_ptr<Corvel::Texture2D> LevelDataLoader::DecodePicture(const std::vector<std::uint8_t>& bytes,
                                                                  std::string* error) {
    Corvel::ImageLimits limits;
    limits.maxWidth = limits.maxHeight = MAX_PICTURE_SIDE;
    limits.maxBytes = MAX_PICTURE_BYTES;
    // Decoded straight into a fresh texture; the blank 800 x 500 one is only made when this fails.
    auto texture = std::make_shared<Corvel::Texture2D>();
    // The signature is tested before decoding, so other picture formats are refused whatever the
    // decoder could read.
    if (Corvel::SniffImageFormat(bytes) != Corvel::ImageFormat::Jpeg) {
        if (error) *error = "not a JPEG file";
        return nullptr;
    }
    if (!texture->LoadImage(bytes, error, limits)) return nullptr;
    return texture;
}

void LevelDataLoader::DownloadImage(int generation, const std::string& fileUrl, int index, bool upload) {
    auto* http = Host().Http();
    if (!http) return RiseOnLoadFailed();
    http->Get(fileUrl, FILE_TIMEOUT, [self = shared_from_this(), generation, fileUrl, index, upload](
                                         const Corvel::HttpGetResult& r) {
        // An answer for an older attempt is dropped without counting as a failure, and so is one
        // that comes after mono_ is gone.
        if (self->generation_ != generation || !self->MonoAlive()) return;
        if (!r.IsSuccess() || r.body.empty()) {
            EngineLog::Error(fileUrl + " : " + ErrorText(r));
            return self->RiseOnLoadFailed();
        }
        std::string error;
        // An oversized body is never decoded and leaves error empty, which is how the log line
        // below knows to say "too large".
        auto texture = r.body.size() <= MAX_PICTURE_BYTES ? DecodePicture(r.body, &error) : nullptr;
        if (!texture) {
            // A broken picture is not cached: the next attempt asks the server again.
            EngineLog::Error(fileUrl + " : picture unreadable: " + (error.empty() ? "too large" : error));
            return self->RiseOnLoadFailed();
        }
        // Set before the cache write, so CheckLoaded may find the record complete while this
        // picture's write is still waiting.
        self->SetPicture(index, std::move(texture));
        // The body is passed by value because the routine outlives this callback, where r is only
        // a reference.
        self->mono_->StartRoutine(StoreDownloadedImage(self, generation, fileUrl, index, upload, r.body));
    });
}

Corvel::Routine LevelDataLoader::StoreDownloadedImage(std::shared_ptr<LevelDataLoader> self, int generation,
                                                      std::string fileUrl, int index, bool upload,
                                                      std::vector<std::uint8_t> bytes) {
    co_await Corvel::WaitRealSeconds(FETCH_GAP_SECONDS);
    // The number changes during the wait when CheckLoaded has rejected the record, so these bytes
    // are neither cached nor counted in arrived_.
    if (self->generation_ != generation) co_return;
    if (upload) SaveImageToFile(std::move(bytes), self->levelInd_, index);
    EngineLog::Log(fileUrl + " загружено");
    ++self->arrived_;
    self->CheckLoaded(generation);
}

void LevelDataLoader::DownloadJson(int generation, const std::string& fileUrl, bool upload) {
    auto* http = Host().Http();
    if (!http) return RiseOnLoadFailed();
    http->Get(fileUrl, FILE_TIMEOUT, [self = shared_from_this(), generation, fileUrl, upload](
                                         const Corvel::HttpGetResult& r) {
        if (self->generation_ != generation || !self->MonoAlive()) return;
        // An empty body must count as a failure, because LevelData takes an empty jsonLevel to
        // mean not loaded.
        if (!r.IsSuccess() || r.body.empty() || r.body.size() > MAX_TEXT_BYTES) {
            // Size is looked at first because an oversized answer can be a successful one, for
            // which ErrorText would say "no body".
            EngineLog::Error(fileUrl + " : " + (r.body.size() > MAX_TEXT_BYTES ? "shapes file too large" : ErrorText(r)));
            return self->RiseOnLoadFailed();
        }
        self->levelData_->jsonLevel = r.BodyText();
        // Cached before the text is validated. If CheckLoaded rejects the record, a forced
        // download saves the file again or the final failure deletes it.
        if (upload) SaveJsonOnStorage(self->levelData_->jsonLevel, self->levelInd_);
        EngineLog::Log(fileUrl + " загружено");
        ++self->arrived_;
        self->CheckLoaded(generation);
    });
}

// ---- built-in and cache readers

void LevelDataLoader::ReadImage(int generation, const std::string& name, int index, Source source) {
    Corvel::FileResult file;
    // RunLoad picks a source only after its folder was found and listed all three files, which is
    // what lets the pointer be used directly.
    if (source == Source::Builtin) file = Host().GetBuiltinFiles()->Load(name);
    else file = Host().GetDataFolder()->Read(name);
    std::string error = file.error;
    std::shared_ptr<Corvel::Texture2D> texture;
    if (file.Ok()) texture = DecodePicture(file.bytes, &error);
    if (!texture) {
        // Kept blank as before, but the record now counts as corrupt and is fetched again.
        EngineLog::Error("Try/Catch => " + name + ": " + error);
        texture = std::make_shared<Corvel::Texture2D>(PICTURE_WIDTH, PICTURE_HEIGHT);
        // The blank texture is not null and would pass IsCompleted and the picture test in
        // IsCorrect, so this flag is what marks the record as bad.
        unreadable_ = true;
    }
    SetPicture(index, std::move(texture));
    EngineLog::Log(name + " загружено");
    // Counted after a failed read too; otherwise arrived_ could not reach 3 and CheckLoaded would
    // keep waiting.
    ++arrived_;
    CheckLoaded(generation);
}

void LevelDataLoader::ReadJson(int generation, const std::string& name, Source source) {
    Corvel::FileResult file;
    if (source == Source::Builtin) file = Host().GetBuiltinFiles()->Load(name);
    else file = Host().GetDataFolder()->Read(name);
    if (!file.Ok() || file.bytes.size() > MAX_TEXT_BYTES) {
        EngineLog::Error("Try/Catch => " + name + ": " + (file.Ok() ? "shapes file too large" : file.error));
        // jsonLevel stays empty here, so IsCompleted cannot become true; the flag together with
        // the third arrival is what lets CheckLoaded act.
        unreadable_ = true;
    } else {
        levelData_->jsonLevel = file.Text();
    }
    EngineLog::Log(name + " загружено");
    ++arrived_;
    CheckLoaded(generation);
}

void LevelDataLoader::SetPicture(int index, std::shared_ptr<Corvel::Texture2D> texture) {
    (index == 0 ? levelData_->picture1 : levelData_->picture2) = std::move(texture);
}

// ---- completion and failure

void LevelDataLoader::CheckLoaded(int generation) {
    // Other files of the same attempt may still arrive after a failure or a completion; returning
    // here prevents a second event.
    if (generation != generation_ || stop_ || completed_) return;
    // An unreadable file leaves the record incomplete for good; once all three have ended it is
    // treated as corrupt rather than left waiting.
    if (!levelData_->IsCompleted() && !(unreadable_ && arrived_ >= 3)) return;
    std::string why;
    // An unreadable attempt skips IsCorrect, so why stays empty and no reason is logged below.
    if (!unreadable_ && levelData_->IsCorrect(&why)) {
        // Raised once: a picture's cache write may end after the record became complete.
        completed_ = true;
        OnLoadColmlete.Raise(this, levelData_);
        return;
    }
    // A fresh record keeps rejected content out of the next attempt. With the old pictures and
    // text still in place, IsCompleted could be true as soon as the first new file arrived.
    levelData_ = std::make_shared<LevelData>(levelInd_);
    EngineLog::Error("Level data has been corrupted");
    if (!why.empty()) EngineLog::Error("[LevelDataLoader] file " + std::to_string(levelInd_) + ": " + why);
    // On the first rejection forcedDownloads_ is 0, below the limit of 1, so the files are fetched
    // again; a second rejection finds 1 and gives up.
    if (forcedDownloads_ >= MAX_FORCED_DOWNLOADS) {
        // The server's own files are broken: drop them so that they are not read again, and report.
        for (const auto& name : GetFilesPaths(levelInd_)) Host().GetDataFolder()->Delete(name);
        // Stops a picture write still waiting in StoreDownloadedImage, which would otherwise put a
        // deleted file back.
        ++generation_;
        RiseOnLoadFailed();
        return;
    }
    ++forcedDownloads_;
    StartSequence(Source::Web, true, true);
}

// stop_ makes each loader count once. The equality test moves the root index at the third failure
// of the run and not at the fourth or later ones; the count does not go down after a success.
void LevelDataLoader::RiseOnLoadFailed() {
    if (!stop_) ++loadFailCount_;
    if (loadFailCount_ == FALLBACK_FAIL_COUNT && !stop_) {
        ++currentLinkInd_;
        EngineLog::Error("CDN fallback link activated");
    }
    // Comes before the stop_ return, so further failed files of one loader on mobile data are each
    // reported, while OnLoadFailed is raised once.
    if (Host().GetDevice().InternetReachability() == Corvel::Reachability::ViaCarrierDataNetwork)
        if (auto* analytics = AnalyticCore::Instance()) analytics->CastError("ImageNotLoaded", "");
    if (stop_) return;
    // Set before the event, so a handler that looks at this loader already sees it as stopped.
    stop_ = true;
    OnLoadFailed.Raise(this, LoadFailData{levelInd_, url_});
}

// ---- hash catalogue

std::string LevelDataLoader::GetImageHash(int levelInd) {
    EngineLog::Error("GetImageHash from " + std::to_string(levelInd));
    if (!imageHashes_ || imageHashes_->Count() == 0) return "";
    return Corvel::BrivoObject::SafeGetValue<std::string>(*imageHashes_, std::to_string(levelInd), "");
}

// With no catalogue in memory, the saved file is tried first and that path goes on to the network
// itself. With one in memory, only the network is asked, until netHashesGot_ is set. An empty
// catalogue counts as none when a saved file exists.
void LevelDataLoader::HandleHashes() {
    auto* data = Host().GetDataFolder();
    if (!imageHashes_ || (imageHashes_->Count() == 0 && data && data->Exists(HASHES_FILE))) ReadImagesHashFromFile();
    else if (!netHashesGot_) GetImagesHash();
}

void LevelDataLoader::ReadImagesHashFromFile() {
    EngineLog::Error("ReadImagesHashFromFile =>");
    auto file = Host().GetDataFolder()->Read(HASHES_FILE);
    if (!file.Ok() && file.status != Corvel::FileStatus::NotFound) EngineLog::Error("Try/Catch => " + file.error);
    auto text = file.Ok() ? file.Text() : "";
    if (text.empty()) {
        EngineLog::Error("ReadImagesHashFromFile => File not found!");
    } else {
        // A parse failure is caught so that the network request below still goes out; imageHashes_
        // then keeps its earlier value.
        try {
            imageHashes_ = Corvel::BrivoObject::FromJSONString(text);
        } catch (const std::exception& e) {
            EngineLog::Error(std::string("[LevelDataLoader] cached hash catalogue unreadable: ") + e.what());
        }
    }
    GetImagesHash();
    EngineLog::Error("ReadImagesHashFromFile DONE!");
}

void LevelDataLoader::GetImagesHash() {
    // The flag is shared, so loaders started close together make one request between them.
    if (inHashesLoad_) return;
    EngineLog::Error("GetImagesHash =>");
    auto roots = ContentRoots();
    auto* http = Host().Http();
    if (roots.empty() || !http) return;
    // Set after the tests above because only the answer clears it; set earlier, their return would
    // block later requests.
    inHashesLoad_ = true;
    currentLinkInd_ = std::clamp(currentLinkInd_, 0, static_cast<int>(roots.size()) - 1);
    url_ = roots[static_cast<std::size_t>(currentLinkInd_)];
    EngineLog::Error(url_ + HASHES_FILE);
    // The callback uses static members alone and captures no loader, so the catalogue is kept even
    // if the loader that asked has gone.
    http->Get(url_ + HASHES_FILE, CATALOGUE_TIMEOUT, [](const Corvel::HttpGetResult& r) {
        // The under-way mark is cleared on every ending, so a bad answer does not block later ones.
        inHashesLoad_ = false;
        if (!r.IsSuccess() || r.body.empty()) {
            EngineLog::Log("Image hashes load error!");
            return;
        }
        auto text = r.BodyText();
        std::shared_ptr<Corvel::BrivoObject> parsed;
        try {
            // Text over the cap leaves parsed null and ends in the null branch below, with the
            // previous catalogue still in use.
            if (r.body.size() <= MAX_TEXT_BYTES) parsed = Corvel::BrivoObject::FromJSONString(text);
        } catch (const std::exception& e) {
            EngineLog::Error(std::string("[LevelDataLoader] hash catalogue unreadable: ") + e.what());
            return;
        }
        if (!parsed) {
            EngineLog::Error("Image hashes is null!");
            return;
        }
        imageHashes_ = parsed;
        EngineLog::Error("Image hashes got! Count = " + std::to_string(parsed->Count()));
        netHashesGot_ = true;
        // The text is stored as received, not rebuilt from the parsed object, and only after it
        // parsed, so a bad answer does not replace the saved copy.
        SaveImagesHashJsonOnStorage(std::move(text));
    });
}

// ---- cache writes

void LevelDataLoader::SaveWithRetry(std::string name, std::vector<std::uint8_t> bytes, std::string noSpaceLine) {
    auto* data = Host().GetDataFolder();
    if (!data) return;
    auto status = data->Write(name, bytes);
    // Only IoError leads to the retry popup; success and the other statuses end here.
    if (status != Corvel::FileStatus::IoError) return;
    EngineLog::Error(noSpaceLine);
    auto* writer = PlayerPrefsHelper::Instance();
    if (!writer) return;  // no popup to offer the retry on; the level in memory is unaffected
    // The closure owns the name and bytes and the function is static, so a retry works after the
    // loader is gone. A retry that fails again goes through the same steps and offers the popup
    // once more.
    writer->CastNoSpacePopup([name = std::move(name), bytes = std::move(bytes), noSpaceLine]() mutable {
        SaveWithRetry(std::move(name), std::move(bytes), std::move(noSpaceLine));
    });
}

void LevelDataLoader::SaveImageToFile(std::vector<std::uint8_t> bytes, int fileNumber, int index) {
    auto name = GetFilesPaths(fileNumber)[static_cast<std::size_t>(index)];
    auto* data = Host().GetDataFolder();
    SaveWithRetry(name, std::move(bytes), "[LevelDataLoader] WRITE ERROR: NO DISK SPCE");
    if (data) EngineLog::Log("[LevelDataLoader] saved " + data->Root().string() + "/" + name);
}

void LevelDataLoader::SaveJsonOnStorage(std::string text, int fileNumber) {
    // Index 2 is the shapes name, the same one ReadJson gets from Fetch, so the saved text is
    // found on the next load.
    SaveWithRetry(GetFilesPaths(fileNumber)[2], {text.begin(), text.end()}, "WRITE ERROR: NO DISK SPACE");
}

void LevelDataLoader::SaveImagesHashJsonOnStorage(std::string text) {
    EngineLog::Error("SaveImagesHashJsonOnStorage =>");
    SaveWithRetry(HASHES_FILE, {text.begin(), text.end()}, "WRITE ERROR: NO DISK SPACE");
    EngineLog::Error("SaveImagesHashJsonOnStorage Done!");
}
