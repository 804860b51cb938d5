#pragma once
// ShopButton: one sellable item of the coin shop. No behaviour of its own: the shop fills its
// labels and binds its press; every field is set by the scene (each may be empty).

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>

namespace Corvel {
class Button;
class ParticleSystem;
class Text;
}  // namespace Corvel

class ShopButton : public Corvel::Component {
public:
    std::string sku;  // the product it sells
    Corvel::Ref<Corvel::Text> coinCount;
    Corvel::Ref<Corvel::Text> priceText;
    Corvel::Ref<Corvel::Button> button;
    Corvel::Ref<Corvel::ParticleSystem> coinPs;  // played after a successful purchase through it
};
