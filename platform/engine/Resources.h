#pragma once
// Named resources (sprites, string tables, ...) as simple named blobs. A name is looked up among
// the registered blobs first, then through the fallback loader (the program reads built-in files
// there). Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel {

struct Resource {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

class Resources {
public:
    using Loader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;

    void Add(const std::string& name, std::vector<std::uint8_t> bytes);
    void AddText(const std::string& name, const std::string& text);
    void Remove(const std::string& name);
    void SetFallback(Loader loader) { fallback_ = std::move(loader); }
    bool HasFallback() const { return static_cast<bool>(fallback_); }

    // The resource, or nullptr when no blob of that name exists.
    std::shared_ptr<const Resource> Load(const std::string& name);

private:
    std::map<std::string, std::shared_ptr<const Resource>> blobs_;
    Loader fallback_;
};

}  // namespace Corvel
