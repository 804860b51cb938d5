#pragma once
// The client library's own version: sent as "packageVersion" in the login's application info,
// reported with every analytics event and logged by the communicator.

namespace Corvel::Brivo {

struct PackageInfo {
    static constexpr const char* VERSION = "3.4.1";
};

}  // namespace Corvel::Brivo
