#pragma once
// What the host tells about the running application: its identifier (package name), version
// text, the platform name and the device's unique identifier. Process-wide settings with
// defaults; a front end or a test changes them with the setters.
//
// Defaults, read the first time a value is asked for:
//   Identifier        CORVEL_APP_ID,      else "com.corvel.spotit"
//   Version           CORVEL_APP_VERSION, else "1.0.0"
//   PlatformName      CORVEL_PLATFORM,    else "Linux"
//   DeviceUniqueId    CORVEL_DEVICE_ID,   else the machine id (/etc/machine-id), else
//                     "corvel-headless-device"
// Safe from any thread; getters return copies.

#include <string>

namespace Corvel {

class AppInfo {
public:
    static constexpr const char* APP_ID_VARIABLE = "CORVEL_APP_ID";
    static constexpr const char* APP_VERSION_VARIABLE = "CORVEL_APP_VERSION";
    static constexpr const char* PLATFORM_VARIABLE = "CORVEL_PLATFORM";
    static constexpr const char* DEVICE_ID_VARIABLE = "CORVEL_DEVICE_ID";

    static constexpr const char* DEFAULT_IDENTIFIER = "com.corvel.spotit";
    static constexpr const char* DEFAULT_VERSION = "1.0.0";
    static constexpr const char* DEFAULT_PLATFORM = "Linux";
    static constexpr const char* DEFAULT_DEVICE_ID = "corvel-headless-device";

    static std::string Identifier();
    static std::string Version();
    static std::string PlatformName();
    static std::string DeviceUniqueId();

    static void SetIdentifier(std::string value);
    static void SetVersion(std::string value);
    static void SetPlatformName(std::string value);
    static void SetDeviceUniqueId(std::string value);

    // Forgets every setting; the next read takes the defaults again (environment included).
    static void ResetToDefaults();
};

}  // namespace Corvel
