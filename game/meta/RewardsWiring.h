#pragma once
// RewardsWiring: hands the daily rewards, the prize wheel and the winner chest to the parts that
// call them: the level session's hooks (the win popup's chest widget, the start screen's chest
// widget, whether the wheel can spin and how often it shows) and the A/B settings (the chest
// tables and the wheel's four tuning values). Call once at start-up, before the remote
// configuration is applied.
namespace RewardsWiring {

void Connect();

}  // namespace RewardsWiring
