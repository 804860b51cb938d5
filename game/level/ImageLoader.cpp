/*
 * Loads one level's two pictures and its shapes text, from the data folder when all three files
 * are there and otherwise by three downloads from the content root. Each usable file goes into the
 * shared levelData_ and raises arrived_. CheckLoaded reports success once the data is complete,
 * and CheckAllArrived rejects the level if three arrivals did not complete it. The done_ flag
 * makes the loader raise at most one of its two events, so a loader serves a single load.
 */
#include "game/level/ImageLoader.h"

#include "game/level/LevelDataLoader.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImageCodec.h"
#include "platform/runtime/EngineLog.h"

#include <algorithm>

using Corvel::EngineLog;

namespace {

Corvel::Engine& Host() { return Corvel::Engine::Current(); }

// The most specific cause wins: the client's own error text, then a status such as "HTTP 404", and
// "no body" for a successful reply that was empty.
std::string ErrorText(const Corvel::HttpGetResult& r) {
    if (!r.error.empty()) return r.error;
    if (!r.IsSuccess()) return "HTTP " + std::to_string(r.status);
    return "no body";
}

// A failed write is logged and nothing more, since the level already sits in memory. The file is
// then missing at the next load, which downloads the level again.
void WriteToCache(const std::string& name, std::span<const std::uint8_t> bytes, const std::string& logLine) {
    auto* data = Host().GetDataFolder();
    if (!data) return;
    if (data->Write(name, bytes) != Corvel::FileStatus::Ok) {
        EngineLog::Error("[ImageLoader] cache write failed: " + name);
        return;
    }
    if (!logLine.empty()) EngineLog::Log(logLine);
}

}  // namespace

// A loader must be owned by a shared_ptr, because the downloads call shared_from_this, which
// throws on an object without such an owner.
std::shared_ptr<ImageLoader> ImageLoader::Create(Corvel::Component& mono, int levelInd) {
    return std::make_shared<ImageLoader>(Token{}, mono, levelInd);
}

ImageLoader::ImageLoader(Token, Corvel::Component& mono, int levelInd)
    : mono_(mono), levelInd_(levelInd), levelData_(std::make_shared<LevelData>(levelInd)) {}

// Subscribe to both events before calling this: the cache path runs to its end inside the call,
// and a refused content root also fails at once.
void ImageLoader::StartLoad(int index, LoadType) {
    // The index counts from 0 and the file numbers from 1: index 4 loads file 5.
    const int n = fileNumber_ = index + 1;
    // Has to precede the check for cached files, so that a file deleted here is seen as missing.
    ClearUselessData();
    auto* data = Host().GetDataFolder();
    auto names = LevelDataLoader::GetFilesPaths(n);
    if (data && std::all_of(names.begin(), names.end(), [&](const std::string& f) { return data->Exists(f); }))
        LoadFromStorage(n);
    else
        LoadFromWeb(n, true);
}

void ImageLoader::ClearUselessData() {
    auto* data = Host().GetDataFolder();
    if (!data) return;
    for (int k = 0; k < CLEARED_FILES; ++k) {
        // Keeps file numbers from levelInd_ - 1 upwards: with levelInd_ 5, numbers 0 to 3 are
        // deleted and 4 stays.
        if (k + 1 >= levelInd_) continue;
        bool deleted = false;
        // Delete stands before the || so that it runs for each of the files; the other way round,
        // the first success would skip the rest.
        for (const auto& name : LevelDataLoader::GetFilesPaths(k))
            deleted = data->Delete(name) == Corvel::FileStatus::Ok || deleted;
        if (deleted) EngineLog::Log("Уровень " + std::to_string(k + 1) + "Удалён с устройства");
    }
}

void ImageLoader::DropCache(int fileNumber) {
    if (auto* data = Host().GetDataFolder())
        for (const auto& name : LevelDataLoader::GetFilesPaths(fileNumber)) data->Delete(name);
}

// ---- the cache

void ImageLoader::LoadFromStorage(int fileNumber) {
    // StartLoad comes here only when there is a data folder, so it is used below without a null
    // check.
    auto names = LevelDataLoader::GetFilesPaths(fileNumber);
    auto* data = Host().GetDataFolder();
    for (int index = 0; index < 2; ++index) {
        const auto& name = names[static_cast<std::size_t>(index)];
        auto file = data->Read(name);
        std::string error = file.error;
        auto texture = file.Ok() ? LevelDataLoader::DecodePicture(file.bytes, &error) : nullptr;
        if (texture) {
            (index == 0 ? levelData_->picture1 : levelData_->picture2) = std::move(texture);
            EngineLog::Log(name + " загружено");
        } else {
            EngineLog::Error("[ImageLoader] cached picture refused: " + name + ": " + error);
        }
        // Refused files count too. Otherwise the total would stay below three, and CheckAllArrived
        // would neither drop the bad cache nor report the failure.
        ++arrived_;
        CheckLoaded();
    }
    auto file = data->Read(names[2]);
    if (file.Ok() && file.bytes.size() <= LevelDataLoader::MAX_TEXT_BYTES) {
        levelData_->jsonLevel = file.Text();
        EngineLog::Log(names[2] + " загружено");
    } else {
        EngineLog::Error("[ImageLoader] cached shapes file refused: " + names[2] + ": " +
                         (file.Ok() ? "too large" : file.error));
    }
    ++arrived_;
    CheckLoaded();
    CheckAllArrived(true);
}

// ---- the content root

void ImageLoader::LoadFromWeb(int fileNumber, bool upload) {
    auto names = LevelDataLoader::GetFilesPaths(fileNumber);
    auto* data = Host().GetDataFolder();
    const auto present = data ? std::count_if(names.begin(), names.end(), [&](const std::string& f) { return data->Exists(f); }) : 0;
    // All three there: the cache serves. Only some: they are replaced, rather than leaving the
    // load waiting for files that never come.
    if (present == static_cast<long>(names.size())) return;
    if (present > 0) EngineLog::Error("[ImageLoader] file " + std::to_string(fileNumber) + " partly cached; downloading it again");
    if (!LevelDataLoader::IsContentRoot(url)) return Fail("content root refused (not an absolute http(s) URL ending in /): " + url);
    auto n = std::to_string(fileNumber);
    // File 7 is fetched as 7_0.jpg, 7_1.jpg and 7_data.json under the root. The replies may come
    // in any order.
    DownloadImage(url + n + "_0.jpg", names[0], 0, upload);
    DownloadImage(url + n + "_1.jpg", names[1], 1, upload);
    DownloadJson(url + n + "_data.json", names[2], upload);
}

void ImageLoader::DownloadImage(const std::string& fileUrl, const std::string& cacheName, int index, bool upload) {
    auto* http = Host().Http();
    if (!http) return Fail("no HTTP client");
    // The callback owns a reference, so the loader lives until the reply even if its creator lets
    // go of it. A reply that finds Alive() false is dropped without an event.
    http->Get(fileUrl, DOWNLOAD_TIMEOUT, [self = shared_from_this(), fileUrl, cacheName, index, upload](
                                             const Corvel::HttpGetResult& r) {
        if (!self->Alive()) return;
        if (!r.IsSuccess() || r.body.empty()) return self->Fail(fileUrl + " : " + ErrorText(r));
        std::string error;
        auto texture = LevelDataLoader::DecodePicture(r.body, &error);
        // A failed download does not raise arrived_, so the count stays below three and
        // CheckAllArrived cannot report a second time.
        if (!texture) return self->Fail(fileUrl + " : picture refused: " + error);
        (index == 0 ? self->levelData_->picture1 : self->levelData_->picture2) = texture;
        ++self->arrived_;
        if (upload) self->CheckLoaded();
        // The cache gets a fresh JPEG of the decoded picture, not the bytes received. It comes
        // after CheckLoaded, so a completed level is announced before the encoding and writing.
        auto jpeg = Corvel::EncodeJpeg(texture->Image(), JPEG_QUALITY);
        WriteToCache(cacheName, jpeg, cacheName + "загружено на устройство");
        // Must follow the write: if the level proves unreadable, DropCache then removes this file
        // too.
        self->CheckAllArrived(false);
    });
}

void ImageLoader::DownloadJson(const std::string& fileUrl, const std::string& cacheName, bool upload) {
    auto* http = Host().Http();
    if (!http) return Fail("no HTTP client");
    http->Get(fileUrl, DOWNLOAD_TIMEOUT, [self = shared_from_this(), fileUrl, cacheName](const Corvel::HttpGetResult& r) {
        if (!self->Alive()) return;
        if (!r.IsSuccess() || r.body.empty() || r.body.size() > LevelDataLoader::MAX_TEXT_BYTES) {
            // Only logged before; now reported too, so that nobody waits for this level.
            return self->Fail(fileUrl + " : " + (r.body.size() > LevelDataLoader::MAX_TEXT_BYTES ? "shapes file too large" : ErrorText(r)));
        }
        self->levelData_->jsonLevel = r.BodyText();
        ++self->arrived_;
        self->CheckLoaded();
        // Stored exactly as received; the empty log line keeps a successful write silent.
        WriteToCache(cacheName, r.body, "");
        self->CheckAllArrived(false);
    });
}

// ---- completion

void ImageLoader::CheckLoaded() {
    if (done_ || !levelData_->IsCorrect()) return;
    // Set before the event, so a handler that calls back into the loader cannot cause a second
    // one.
    done_ = true;
    OnLoadColmlete.Raise(this, levelData_);
}

void ImageLoader::CheckAllArrived(bool fromCache) {
    // Judges only once all three files are in; a level already reported needs no verdict.
    if (done_ || arrived_ < 3) return;
    std::string why;
    if (levelData_->IsCorrect(&why)) return CheckLoaded();
    // Unplayable content is not kept: the next load asks the root again.
    DropCache(fileNumber_);
    Fail(std::string(fromCache ? "cached" : "downloaded") + " level " + std::to_string(fileNumber_) +
         " unreadable: " + (why.empty() ? "a file was refused" : why));
}

// Logs each error but raises the event for the first only: two failed downloads of one level give
// two log lines and one OnLoadFailed.
void ImageLoader::Fail(const std::string& error) {
    EngineLog::Error("[ImageLoader] " + error);
    if (done_) return;
    done_ = true;
    OnLoadFailed.Raise(this, error);
}
