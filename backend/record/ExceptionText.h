#pragma once
// The message of a caught exception for a log line: what() of a std::exception; `unknown` for
// anything else thrown, and for no exception at all.

#include <exception>
#include <string>
#include <string_view>

namespace Corvel {

inline std::string ExceptionText(const std::exception_ptr& error, std::string_view unknown) {
    if (!error) return std::string(unknown);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return std::string(unknown);
}

}  // namespace Corvel
