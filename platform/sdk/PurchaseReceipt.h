#pragma once
// PurchaseReceipt: the receipts of our purchase stores and their check.
//
// A receipt is JSON: {"Store": <store name>, "TransactionID": <id>, "Payload": <text>}, where the
// payload is itself JSON text {"json": <purchase data>, "signature": <Base64>}; the purchase data
// is JSON {"orderId", "productId", "purchaseTime"}. The signature is Ed25519 over the purchase
// data's exact bytes, made by the store with its private key; the game holds only the public key
// (a setting), so no secret that could sign a receipt is built into the game.
//
// Every reader here takes outside text: it never throws and gives nothing for what it cannot read.
// Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>

namespace Corvel::Sdk {

// The signing side of a store: an Ed25519 key pair, in Base64 (32 raw bytes each).
class ReceiptSigner {
public:
    // A fresh key pair from the secure generator. Throws std::runtime_error when none can be made.
    static ReceiptSigner Generate();
    // Nothing for a text that is not the Base64 of a 32-byte private key.
    static std::optional<ReceiptSigner> FromPrivateKey(const std::string& privateKeyBase64);

    const std::string& PrivateKey() const { return private_; }
    const std::string& PublicKey() const { return public_; }
    // The Base64 signature of `data`.
    std::string Sign(const std::string& data) const;

    // A complete receipt of one purchase, signed.
    std::string MakeReceipt(const std::string& store, const std::string& transactionId, const std::string& productId,
                            std::int64_t purchaseTime) const;

private:
    std::string private_, public_;
};

struct ReceiptParts {
    std::string transactionId;
    std::optional<std::string> purchaseData;  // the payload's "json"; none when unreadable
    std::optional<std::string> signature;     // the payload's "signature"
};

// The parts of a receipt (missing strings read as ""); nothing when the receipt or its payload is
// not a JSON object.
std::optional<ReceiptParts> ReadReceipt(const std::string& receipt);

// Whether `signatureBase64` is a valid Ed25519 signature of `data` under `publicKeyBase64`.
bool VerifySignature(const std::string& publicKeyBase64, const std::string& data, const std::string& signatureBase64);

struct VerifiedPurchase {
    std::string orderId;
    std::string productId;
};

// The purchase a receipt proves: its signature is valid under the key and its purchase data names
// `productId`. Nothing otherwise, with the reason in `why` when given.
std::optional<VerifiedPurchase> VerifyReceipt(const std::string& receipt, const std::string& productId,
                                              const std::string& publicKeyBase64, std::string* why = nullptr);

}  // namespace Corvel::Sdk
