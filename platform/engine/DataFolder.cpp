#include "platform/engine/DataFolder.h"

#include "platform/runtime/EngineLog.h"
#include "platform/engine/Wildcard.h"
#include "platform/runtime/SharedInstance.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvel {

namespace {

SharedInstance<DataFolder>& CurrentSlot() {
    static SharedInstance<DataFolder> slot([] { return std::make_shared<DataFolder>(DataFolder::DefaultRoot()); });
    return slot;
}

std::string ErrnoText(const char* what, const std::filesystem::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        auto n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a rename durable: the directory entry itself must reach the disk.
void SyncDirectory(const std::filesystem::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

DataFolder::DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path DataFolder::DefaultRoot() {
    if (const char* dir = std::getenv(DATA_DIR_VARIABLE); dir && *dir) return dir;
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home && *home ? home : ".";
    return base / ".local" / "share" / "corvel";
}

std::shared_ptr<DataFolder> DataFolder::Current() { return CurrentSlot().Get(); }

void DataFolder::SetCurrent(std::shared_ptr<DataFolder> folder) { CurrentSlot().Set(std::move(folder)); }

std::optional<std::filesystem::path> DataFolder::Resolve(std::string_view name) const {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    std::filesystem::path relative{std::string(name)};
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
    for (const auto& part : relative)
        if (part == "..") return std::nullopt;
    return root_ / relative;
}

bool DataFolder::Exists(std::string_view name) const {
    auto path = Resolve(name);
    std::error_code ec;
    return path && std::filesystem::is_regular_file(*path, ec);
}

FileResult DataFolder::Read(std::string_view name) const {
    auto path = Resolve(name);
    if (!path) {
        EngineLog::Warning("[DataFolder] refused file name: " + std::string(name));
        return {FileStatus::InvalidName, {}, "refused file name: " + std::string(name)};
    }
    return ReadFile(*path);
}

FileResult DataFolder::ReadFile(const std::filesystem::path& path) {
    FileResult result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        result.status = (err == ENOENT || err == ENOTDIR) ? FileStatus::NotFound : FileStatus::IoError;
        result.error = ErrnoText("cannot open", path, err);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.status = FileStatus::IoError;
        result.error = "not a file: " + path.string();
        return result;
    }
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        auto n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            result.status = FileStatus::IoError;
            result.bytes.clear();
            result.error = ErrnoText("cannot read", path, err);
            return result;
        }
        if (n == 0) break;
        result.bytes.insert(result.bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    result.status = FileStatus::Ok;
    return result;
}

FileStatus DataFolder::Write(std::string_view name, std::span<const std::uint8_t> data, Access access) const {
    auto path = Resolve(name);
    if (!path) {
        EngineLog::Warning("[DataFolder] refused file name: " + std::string(name));
        return FileStatus::InvalidName;
    }
    WriteHook hook;
    {
        std::lock_guard lock(mutex_);
        hook = hook_;
    }
    std::string error;
    auto status = WriteFileAtomically(*path, data, access, hook, &error);
    if (status != FileStatus::Ok) EngineLog::Warning("[DataFolder] write failed: " + error);
    return status;
}

FileStatus DataFolder::WriteText(std::string_view name, std::string_view text, Access access) const {
    return Write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), access);
}

FileStatus DataFolder::WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                                           Access access, const WriteHook& hook, std::string* error) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return FileStatus::IoError;
    };
    std::error_code ec;
    auto dir = path.parent_path();
    if (!dir.empty()) {
        std::filesystem::create_directories(dir, ec);
        if (ec) return fail("cannot create folder " + dir.string() + ": " + ec.message());
    }

    static std::atomic<unsigned> counter{0};
    auto temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    mode_t mode = access == Access::OwnerOnly ? 0600 : 0644;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return fail(ErrnoText("cannot create", temp, errno));
    auto abandon = [&](std::string text) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(std::move(text));
    };
    // The umask may have taken bits away from a default file; an owner-only one is exact.
    if (access == Access::OwnerOnly && ::fchmod(fd, 0600) != 0) return abandon(ErrnoText("cannot protect", temp, errno));

    auto half = data.size() / 2;
    if (!WriteAll(fd, data.data(), half)) return abandon(ErrnoText("cannot write", temp, errno));
    if (hook && !hook(path)) return abandon("no space left for " + path.string());
    if (!WriteAll(fd, data.data() + half, data.size() - half)) return abandon(ErrnoText("cannot write", temp, errno));
    if (::fsync(fd) != 0) return abandon(ErrnoText("cannot flush", temp, errno));
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(ErrnoText("cannot close", temp, err));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(ErrnoText("cannot replace", path, err));
    }
    SyncDirectory(dir);
    return FileStatus::Ok;
}

FileStatus DataFolder::Delete(std::string_view name) const {
    auto path = Resolve(name);
    if (!path) {
        EngineLog::Warning("[DataFolder] refused file name: " + std::string(name));
        return FileStatus::InvalidName;
    }
    if (::unlink(path->c_str()) == 0) return FileStatus::Ok;
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) return FileStatus::NotFound;
    EngineLog::Warning("[DataFolder] " + ErrnoText("cannot delete", *path, err));
    return FileStatus::IoError;
}

ListResult DataFolder::List(std::string_view folder, std::string_view pattern) const {
    ListResult result;
    std::optional<std::filesystem::path> dir = folder.empty() ? std::optional(root_) : Resolve(folder);
    if (!dir) {
        EngineLog::Warning("[DataFolder] refused folder name: " + std::string(folder));
        result.status = FileStatus::InvalidName;
        result.error = "refused folder name: " + std::string(folder);
        return result;
    }
    std::error_code ec;
    std::filesystem::directory_iterator it(*dir, ec);
    if (ec) {
        result.status = ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory
                            ? FileStatus::NotFound
                            : FileStatus::IoError;
        result.error = "cannot list " + dir->string() + ": " + ec.message();
        return result;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        auto name = it->path().filename().string();
        if (WildcardMatch(pattern, name)) result.names.push_back(std::move(name));
    }
    if (ec) {
        result.status = FileStatus::IoError;
        result.names.clear();
        result.error = "cannot list " + dir->string() + ": " + ec.message();
        return result;
    }
    std::sort(result.names.begin(), result.names.end());
    result.status = FileStatus::Ok;
    return result;
}

void DataFolder::SetWriteHook(WriteHook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

}  // namespace Corvel
