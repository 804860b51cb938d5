#pragma once
// The services of the host, all injectable. An Engine built with some of them left empty fills
// the gaps with working defaults (system clock, memory preferences, headless device, seeded
// random, no HTTP); World fills them with test doubles.

#include <memory>

namespace Corvel {

class Clock;
class Preferences;
class DataFolder;
class BuiltinFiles;
class Resources;
class IHttpGet;
class Device;
class RandomSource;
class Dispatcher;

struct HostServices {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<DataFolder> dataFolder;
    std::shared_ptr<BuiltinFiles> builtinFiles;
    std::shared_ptr<Resources> resources;
    std::shared_ptr<IHttpGet> http;
    std::shared_ptr<Device> device;
    std::shared_ptr<RandomSource> random;
    // The main-thread queue pumped every frame (Dispatcher::Main() when null). Not owned.
    Dispatcher* dispatcher = nullptr;
};

}  // namespace Corvel
