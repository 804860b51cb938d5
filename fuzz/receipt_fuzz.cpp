// Purchase receipts as a store hands them over: read and checked against the store's public key.
// An input whose first byte is odd is purchase data instead, which the target signs with its own
// key and wraps as a store would, so the reading behind a valid signature is fuzzed too.

#include "fuzz/FuzzGuard.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/PurchaseReceipt.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

using namespace Corvel;

namespace {

// A fixed key: the seeds and the regressions stay valid from run to run.
const Sdk::ReceiptSigner& Signer() {
    static const Sdk::ReceiptSigner signer = *Sdk::ReceiptSigner::FromPrivateKey("AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE=");
    return signer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    (void)Signer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string receipt(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        // A store writes JSON text: bytes that are not UTF-8 are replaced as it would.
        constexpr auto replace = nlohmann::ordered_json::error_handler_t::replace;
        const nlohmann::ordered_json payload{{"json", receipt}, {"signature", Signer().Sign(receipt)}};
        const nlohmann::ordered_json outer{
            {"Store", "TestStore"}, {"TransactionID", "t1"}, {"Payload", payload.dump(-1, ' ', false, replace)}};
        receipt = outer.dump(-1, ' ', false, replace);
    }
    Fuzz::Guarded("PurchaseReceipt", std::span(data, size), [&](Fuzz::FuzzGuard& guard) {
        guard.AddInput(receipt.size());
        (void)Sdk::ReadReceipt(receipt);
        std::string why;
        const auto purchase = Sdk::VerifyReceipt(receipt, "coins_100", Signer().PublicKey(), &why);
        if (!purchase && why.empty()) __builtin_trap();  // every refusal says why
        if (purchase && purchase->productId != "coins_100") __builtin_trap();
    });
    return 0;
}
