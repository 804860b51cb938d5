#include "backend/record/BrivoObject.h"

#include <algorithm>

namespace Corvel {

std::string BrivoObject::SafeGetString(const BrivoMap& map, std::string_view key, std::string_view defaultValue) {
    const BrivoValue* stored = map.Find(key);
    if (!stored) return std::string(defaultValue);
    if (stored->IsNull()) return {};
    std::string text;
    if (stored->ConvertTo(text)) return text;
    return std::string(defaultValue);
}

bool BrivoObject::ContentEquals(const BrivoMap* first, const BrivoMap* second) {
    if (first == second) return true;
    if (!first || !second) return false;
    if (first->Count() != second->Count()) return false;
    auto sorted = [](const BrivoMap& m) {
        std::vector<const BrivoMap::Entry*> v;
        v.reserve(m.Count());
        for (const auto& e : m) v.push_back(&e);
        std::sort(v.begin(), v.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        return v;
    };
    auto a = sorted(*first);
    auto b = sorted(*second);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i]->first != b[i]->first) return false;
        if (!BrivoValue::ContentEquals(a[i]->second, b[i]->second)) return false;
    }
    return true;
}

void BrivoObject::Dispose() {
    // A record that holds itself (directly or further down) is disposed once.
    if (disposing_) return;
    disposing_ = true;
    for (const std::string& key : Keys()) {
        const BrivoValue* v = Find(key);
        if (!v) continue;
        if (BrivoObjectPtr nested = v->AsRecord()) nested->Dispose();
    }
    Clear();
    disposing_ = false;
}

}  // namespace Corvel
