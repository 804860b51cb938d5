#pragma once
// Outcome of a file operation on the data folder or the built-in files: a missing file is told
// apart from a file that exists but could not be read or written, and from a name that was
// refused because it would leave its folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

enum class FileStatus { Ok, NotFound, IoError, InvalidName };

inline std::string_view FileStatusName(FileStatus s) {
    switch (s) {
        case FileStatus::Ok: return "Ok";
        case FileStatus::NotFound: return "NotFound";
        case FileStatus::IoError: return "IoError";
        case FileStatus::InvalidName: return "InvalidName";
    }
    return "IoError";
}

struct FileResult {
    FileStatus status = FileStatus::IoError;
    std::vector<std::uint8_t> bytes;  // the contents, when status is Ok
    std::string error;                // what went wrong, for the log

    bool Ok() const { return status == FileStatus::Ok; }
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

struct ListResult {
    FileStatus status = FileStatus::IoError;
    std::vector<std::string> names;  // sorted by name
    std::string error;

    bool Ok() const { return status == FileStatus::Ok; }
};

}  // namespace Corvel
