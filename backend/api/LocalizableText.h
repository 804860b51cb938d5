#pragma once
// LocalizableText: a label that shows one localised string, looked up by key, with up to three
// substitutes ("XXX", "YYY", "ZZZ" in the string are replaced by addDataX, addDataY, addDataZ;
// an unset substitute removes its placeholder).
//
// The backend's popups fill these labels; the string table belongs to the app shell, which plugs
// it in with SetStringLookup (or derives from this component). Without a table, or for a key the
// table lacks, the key itself is shown. The label is filled at start and at each UpdateValue.
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

#include <functional>
#include <optional>
#include <string>

namespace Corvel {

class LocalizableText : public Component {
public:
    // The string of `key` in the current language; none when the language lacks it.
    using StringLookup = std::function<std::optional<std::string>(const std::string& key)>;

    Ref<Text> textfield;  // plain label
    Ref<Text> textmesh;   // rich label
    std::string value;          // the localisation key
    std::string addDataX;
    std::string addDataY;
    std::string addDataZ;

    // Trims the key (keeping it trimmed), looks it up, substitutes and sets the labels' text. With
    // no label set, the Text on the component's own object is used.
    virtual void UpdateValue();

protected:
    void Start() override { UpdateValue(); }

public:
    static void SetStringLookup(StringLookup lookup);
    // The string of `key`, or the key itself.
    static std::string Lookup(const std::string& key);
};

}  // namespace Corvel
