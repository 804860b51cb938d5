#include "platform/engine/Resources.h"

namespace Corvel {

void Resources::Add(const std::string& name, std::vector<std::uint8_t> bytes) {
    blobs_[name] = std::make_shared<const Resource>(Resource{name, std::move(bytes)});
}

void Resources::AddText(const std::string& name, const std::string& text) {
    Add(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void Resources::Remove(const std::string& name) { blobs_.erase(name); }

std::shared_ptr<const Resource> Resources::Load(const std::string& name) {
    if (auto it = blobs_.find(name); it != blobs_.end()) return it->second;
    if (!fallback_) return nullptr;
    auto bytes = fallback_(name);
    if (!bytes) return nullptr;
    auto loaded = std::make_shared<const Resource>(Resource{name, std::move(*bytes)});
    blobs_[name] = loaded;
    return loaded;
}

}  // namespace Corvel
