/*
 * Turns a key into label text: the key is trimmed, passed to the plugged-in lookup, and the
 * placeholders in the result are replaced before the labels are set. The lookup is shared by all
 * labels and guarded by a mutex.
 */
#include "backend/api/LocalizableText.h"

#include "platform/engine/GameObject.h"

#include <mutex>

namespace Corvel {

namespace {

std::mutex g_lookupMutex;
LocalizableText::StringLookup g_lookup;

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& with) {
    // Searching resumes behind the inserted text, so a substitute that itself contains the
    // placeholder, such as "aXXXb" for "XXX", cannot loop forever.
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + with.size()))
        text.replace(at, placeholder.size(), with);
}

}  // namespace

void LocalizableText::SetStringLookup(StringLookup lookup) {
    std::lock_guard lock(g_lookupMutex);
    g_lookup = std::move(lookup);
}

std::string LocalizableText::Lookup(const std::string& key) {
    // Copied out so that the lookup runs without the lock; it may then call SetStringLookup itself
    // without deadlocking.
    StringLookup lookup;
    {
        std::lock_guard lock(g_lookupMutex);
        lookup = g_lookup;
    }
    if (lookup)
        if (auto found = lookup(key)) return *found;
    return key;
}

void LocalizableText::UpdateValue() {
    value = Trim(value);
    std::string text = Lookup(value);
    ReplaceAll(text, "XXX", addDataX);
    ReplaceAll(text, "YYY", addDataY);
    ReplaceAll(text, "ZZZ", addDataZ);
    if (!textfield && !textmesh) {
        if (Text* own = GetComponent<Text>()) own->SetText(text);
        return;
    }
    if (Text* label = textfield.Get()) label->SetText(text);
    if (Text* label = textmesh.Get()) label->SetText(text);
}

}  // namespace Corvel
