#pragma once
// Device: what the game asks of the phone it runs on. The base class is the headless device: it
// keeps every setting in memory and records what was asked of it (opened URLs, vibrations), which
// is what tests read; a front end may derive from it to really open a browser. Main thread only.

#include <string>
#include <utility>
#include <vector>

namespace Corvel {

enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// The platform's haptic feedback presets.
enum class HapticPreset { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

class Device {
public:
    // Screen sleep timeout value meaning "never dim the screen".
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSleep = -2;

    virtual ~Device() = default;

    // The system language's English name, e.g. "English", "Russian".
    const std::string& Language() const { return language_; }
    void SetLanguage(std::string language) { language_ = std::move(language); }

    // The advertising identifier; empty when tracking is limited.
    const std::string& AdvertisingId() const { return advertisingId_; }
    void SetAdvertisingId(std::string id) { advertisingId_ = std::move(id); }

    Reachability InternetReachability() const { return reachability_; }
    void SetInternetReachability(Reachability r) { reachability_ = r; }

    virtual void OpenUrl(const std::string& url) { openedUrls_.push_back(url); }
    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }

    virtual void Vibrate() { ++vibrations_; }
    int Vibrations() const { return vibrations_; }
    virtual void PlayHaptic(HapticPreset preset) { haptics_.push_back(preset); }
    const std::vector<HapticPreset>& Haptics() const { return haptics_; }

    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    int SleepTimeout() const { return sleepTimeout_; }
    void SetSleepTimeout(int value) { sleepTimeout_ = value; }

    const std::string& DeviceModel() const { return model_; }
    void SetDeviceModel(std::string model) { model_ = std::move(model); }

private:
    std::string language_ = "English";
    std::string advertisingId_;
    std::string model_ = "Headless";
    Reachability reachability_ = Reachability::ViaLocalAreaNetwork;
    std::vector<std::string> openedUrls_;
    int vibrations_ = 0;
    std::vector<HapticPreset> haptics_;
    int targetFrameRate_ = -1;  // platform default
    int sleepTimeout_ = kSystemSleep;
};

}  // namespace Corvel
