/*
 * Makes signed purchase receipts and checks them again, with OpenSSL for Ed25519 and nested JSON
 * for the text. MakeReceipt signs the serialised purchase data and wraps it twice; VerifyReceipt
 * unwraps it through ReadReceipt, checks the signature over the same bytes, and only then reads
 * the purchase out of them. The signing side throws when OpenSSL fails, while the checking side
 * reports bad input through empty results.
 */
#include "platform/sdk/PurchaseReceipt.h"

#include "platform/engine/Crypto.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace Corvel::Sdk {

namespace {

constexpr std::size_t KEY_BYTES = 32;
constexpr std::size_t SIGNATURE_BYTES = 64;

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// `length` goes in as the buffer's size and comes back as the bytes written, so both it and the
// return code are checked.
std::string RawKey(EVP_PKEY* key, bool isPrivate) {
    std::vector<std::uint8_t> bytes(KEY_BYTES);
    std::size_t length = bytes.size();
    const int ok = isPrivate ? EVP_PKEY_get_raw_private_key(key, bytes.data(), &length)
                             : EVP_PKEY_get_raw_public_key(key, bytes.data(), &length);
    if (ok != 1 || length != KEY_BYTES) throw std::runtime_error("the Ed25519 key cannot be read");
    return Base64Encode(std::span<const std::uint8_t>(bytes));
}

// Insists on the exact length, so that later steps only meet keys of 32 bytes and signatures of
// 64. "AAAA" is good Base64 but decodes to 3 bytes, so it gives nothing as a key.
std::optional<std::vector<std::uint8_t>> DecodeSized(const std::string& base64, std::size_t size) {
    auto bytes = Base64Decode(base64);
    if (!bytes || bytes->size() != size) return std::nullopt;
    return bytes;
}

// The `false` turns off parse exceptions, and bad text comes back as a discarded value instead.
// Valid JSON of another kind, such as `[1]`, is refused too, so StringOf can rely on having an
// object.
std::optional<nlohmann::json> ParseObject(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

// A missing key and a value that is not a string both read as "", so callers cannot tell them
// apart.
std::string StringOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

ReceiptSigner ReceiptSigner::Generate() {
    // Any 32 random bytes form a valid Ed25519 private key. Going through FromPrivateKey derives
    // the public half in the same way as for a stored key.
    auto seed = RandomBytes(KEY_BYTES);
    auto signer = FromPrivateKey(Base64Encode(std::span<const std::uint8_t>(seed)));
    if (!signer) throw std::runtime_error("no Ed25519 key could be made");
    return *signer;
}

std::optional<ReceiptSigner> ReceiptSigner::FromPrivateKey(const std::string& privateKeyBase64) {
    auto bytes = DecodeSized(privateKeyBase64, KEY_BYTES);
    if (!bytes) return std::nullopt;
    PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes->data(), bytes->size()), &EVP_PKEY_free);
    if (!key) return std::nullopt;
    ReceiptSigner signer;
    signer.private_ = RawKey(key.get(), true);
    signer.public_ = RawKey(key.get(), false);
    return signer;
}

std::string ReceiptSigner::Sign(const std::string& data) const {
    auto bytes = DecodeSized(private_, KEY_BYTES);
    // A default-constructed signer has an empty `private_`, which fails the length check and ends
    // here.
    if (!bytes) throw std::runtime_error("the signer holds no key");
    PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes->data(), bytes->size()), &EVP_PKEY_free);
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::vector<std::uint8_t> signature(SIGNATURE_BYTES);
    std::size_t length = signature.size();
    // Ed25519 does its own hashing, so the digest argument must be null and the data must be
    // signed in one call, not in updates. The null checks come first, so OpenSSL is not called
    // with a missing key or context.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1)
        throw std::runtime_error("Ed25519 signing failed");
    signature.resize(length);
    return Base64Encode(std::span<const std::uint8_t>(signature));
}

std::string ReceiptSigner::MakeReceipt(const std::string& store, const std::string& transactionId,
                                       const std::string& productId, std::int64_t purchaseTime) const {
    // The data is serialised once, and that one string is both signed and embedded. Serialising it
    // a second time for the payload could change a byte and void the signature. dump() throws if
    // an id is not valid UTF-8.
    nlohmann::ordered_json data{{"orderId", transactionId}, {"productId", productId}, {"purchaseTime", purchaseTime}};
    const std::string json = data.dump();
    nlohmann::ordered_json payload{{"json", json}, {"signature", Sign(json)}};
    nlohmann::ordered_json receipt{{"Store", store}, {"TransactionID", transactionId}, {"Payload", payload.dump()}};
    return receipt.dump();
}

std::optional<ReceiptParts> ReadReceipt(const std::string& receipt) {
    auto outer = ParseObject(receipt);
    if (!outer) return std::nullopt;
    ReceiptParts parts;
    // This outer id is not covered by the signature; VerifyReceipt takes the order id from the
    // signed data instead.
    parts.transactionId = StringOf(*outer, "TransactionID");
    auto payload = ParseObject(StringOf(*outer, "Payload"));
    // With an unreadable payload the parts still come back, but without data and signature. A
    // payload object that merely lacks a key gives "" for it, so the optional is set.
    if (payload) {
        parts.purchaseData = StringOf(*payload, "json");
        parts.signature = StringOf(*payload, "signature");
    }
    return parts;
}

bool VerifySignature(const std::string& publicKeyBase64, const std::string& data, const std::string& signatureBase64) {
    auto keyBytes = DecodeSized(publicKeyBase64, KEY_BYTES);
    auto signature = DecodeSized(signatureBase64, SIGNATURE_BYTES);
    if (!keyBytes || !signature) return false;
    PKey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, keyBytes->data(), keyBytes->size()),
             &EVP_PKEY_free);
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // The result is 1 only for a match; a mismatch gives 0 and an error may give a negative
    // number, so testing for non-zero would accept errors.
    return EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

std::optional<VerifiedPurchase> VerifyReceipt(const std::string& receipt, const std::string& productId,
                                              const std::string& publicKeyBase64, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<VerifiedPurchase> {
        if (why) *why = reason;
        return std::nullopt;
    };
    auto parts = ReadReceipt(receipt);
    if (!parts || !parts->purchaseData || !parts->signature) return fail("the receipt cannot be read");
    // The signature is checked before the purchase data is parsed, so no field of unsigned data is
    // used. A missing signature reads as "", decodes to no 64 bytes and is refused here.
    if (!VerifySignature(publicKeyBase64, *parts->purchaseData, *parts->signature))
        return fail("the receipt's signature is not valid");
    auto data = ParseObject(*parts->purchaseData);
    if (!data) return fail("the receipt's purchase data cannot be read");
    VerifiedPurchase purchase{StringOf(*data, "orderId"), StringOf(*data, "productId")};
    // A genuine receipt for "coins10" must not pay for "coins99", so the signed product id has to
    // equal the one asked for.
    if (purchase.productId != productId) return fail("the receipt is for another product");
    if (purchase.orderId.empty()) return fail("the receipt has no order id");
    return purchase;
}

}  // namespace Corvel::Sdk
