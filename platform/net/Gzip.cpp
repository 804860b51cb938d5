/*
 * Wraps zlib's streaming calls in whole-buffer functions for gzip and raw deflate. Both one-shot
 * inflaters share a loop that feeds input in parts, collects output through a stack chunk,
 * enforces the cap and then checks what follows the stream. RawInflater runs a similar loop but
 * writes straight into the caller's buffer and resets one kept zlib state per input. Data errors
 * come back as GzipError values, while failed zlib setup throws.
 */
#include "platform/net/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Corvel {

namespace {

// 15 stands for the largest window, 32 KiB, so streams made with a smaller one can be read as
// well.
constexpr int RAW_WINDOW_BITS = -15;       // raw deflate: no header, no trailer
constexpr int GZIP_WINDOW_BITS = 16 + 15;  // gzip header and trailer only (not zlib)
constexpr int DEFLATE_MEM_LEVEL = 8;       // zlib's default
constexpr std::size_t CHUNK_BYTES = 16 * 1024;

// Ties inflateEnd to scope, so early returns and exceptions release the zlib state. Copying is off
// because two owners would release it twice.
class Inflater {
public:
    explicit Inflater(int windowBits) {
        if (inflateInit2(&zs_, windowBits) != Z_OK) throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&zs_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream* operator->() { return &zs_; }
    z_stream* get() { return &zs_; }

private:
    // Zeroed because inflateInit2 reads the allocator fields; null there selects zlib's default
    // allocator.
    z_stream zs_{};
};

// Carries no bytes, so partial output is dropped on failure.
GzipResult Fail(GzipError error) { return GzipResult{error, {}}; }

// Hands zlib the next part of the input once it has used up the last (inputs may pass uInt).
void Feed(z_stream* zs, const std::uint8_t*& fed, const std::uint8_t* end) {
    // Replacing next_in while input remains would lose unread bytes. fed == end means only that
    // everything was handed over, so callers also check avail_in before calling the input used up.
    if (zs->avail_in != 0 || fed == end) return;
    const auto n = static_cast<uInt>(std::min<std::size_t>(end - fed, UINT_MAX));
    // zlib declares next_in without const, but inflate only reads through it.
    zs->next_in = const_cast<Bytef*>(fed);
    zs->avail_in = n;
    fed += n;
}

GzipResult Inflate(std::span<const std::uint8_t> input, std::size_t maxBytes, bool gzip) {
    if (input.empty()) return Fail(GzipError::Truncated);

    Inflater zs(gzip ? GZIP_WINDOW_BITS : RAW_WINDOW_BITS);
    const std::uint8_t* const begin = input.data();
    const std::uint8_t* const end = begin + input.size();
    const std::uint8_t* fed = begin;  // first byte not yet handed to zlib

    GzipResult result;
    std::uint8_t chunk[CHUNK_BYTES];
    for (;;) {
        Feed(zs.get(), fed, end);
        zs->next_out = chunk;
        zs->avail_out = sizeof chunk;
        const int rc = inflate(zs.get(), Z_NO_FLUSH);
        const std::size_t produced = sizeof chunk - zs->avail_out;
        // Tested before appending, so the result never exceeds the cap and the subtraction cannot
        // wrap. With a cap of 20000, a full first chunk leaves 3616; a second chunk of 4000 is
        // refused.
        if (produced > maxBytes - result.bytes.size()) return Fail(GzipError::TooLarge);
        result.bytes.insert(result.bytes.end(), chunk, chunk + produced);

        switch (rc) {
        case Z_OK:
            // Also returned when input runs out mid-stream; the next call then makes no progress
            // and yields Z_BUF_ERROR.
            continue;
        case Z_STREAM_END: {
            const std::uint8_t* next = zs->next_in;
            if (next == end) return result;
            // gzip allows further members; anything else after the stream is not ours to ignore.
            if (gzip && next[0] == 0x1f && (next + 1 == end || next[1] == 0x8b)) {
                // The reset keeps the input position, so the next member continues from here under
                // the same total cap. A lone final 0x1f is let through to end as Truncated rather
                // than Corrupt.
                if (inflateReset(zs.get()) != Z_OK) return Fail(GzipError::Corrupt);
                continue;
            }
            return Fail(GzipError::Corrupt);
        }
        case Z_BUF_ERROR:
            // No progress was possible: with output room left that means the input ran out.
            if (zs->avail_in == 0 && fed == end) return Fail(GzipError::Truncated);
            continue;
        default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR, Z_MEM_ERROR
            return Fail(GzipError::Corrupt);
        }
    }
}

}  // namespace

std::string_view GzipErrorName(GzipError error) {
    switch (error) {
    case GzipError::None: return "None";
    case GzipError::Corrupt: return "Corrupt";
    case GzipError::Truncated: return "Truncated";
    case GzipError::TooLarge: return "TooLarge";
    }
    return "Unknown";
}

GzipResult Gzip::Decompress(std::span<const std::uint8_t> gzip, std::size_t maxBytes) {
    return Inflate(gzip, maxBytes, true);
}

GzipResult Gzip::InflateRaw(std::span<const std::uint8_t> deflated, std::size_t maxBytes) {
    return Inflate(deflated, maxBytes, false);
}

std::vector<std::uint8_t> Gzip::DeflateRaw(std::span<const std::uint8_t> data) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, RAW_WINDOW_BITS, DEFLATE_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    std::vector<std::uint8_t> out;
    const std::uint8_t* next = data.data();
    std::size_t left = data.size();
    std::uint8_t chunk[CHUNK_BYTES];
    int rc = Z_OK;
    do {
        if (zs.avail_in == 0 && left != 0) {
            const auto n = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
            zs.next_in = const_cast<Bytef*>(next);
            zs.avail_in = n;
            next += n;
            left -= n;
        }
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        // left excludes bytes already handed over, so Z_FINISH starts with the last part and is
        // repeated until the stream ends. Empty input finishes at once as a valid empty stream.
        rc = deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    } while (rc != Z_STREAM_END && rc != Z_STREAM_ERROR);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

struct RawInflater::State {
    Inflater zs{RAW_WINDOW_BITS};
};

RawInflater::RawInflater() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to destroy it.
RawInflater::~RawInflater() = default;

GzipError RawInflater::Inflate(std::span<const std::uint8_t> deflated, std::vector<std::uint8_t>& buffer,
                               std::size_t& total, std::size_t maxBytes, std::size_t step) {
    total = 0;
    auto ensureRoom = [&] {
        // With step 4096 and 4000 bytes written, a 4096-byte buffer has 96 free and grows to 8096.
        if (buffer.size() < total + step) buffer.resize(total + step);
    };
    if (deflated.empty()) {
        ensureRoom();
        return GzipError::Truncated;
    }
    z_stream* zs = state_->zs.get();
    // Resetting at the start also clears whatever a failed earlier call left behind.
    if (inflateReset(zs) != Z_OK) return GzipError::Corrupt;
    zs->next_in = nullptr;  // what the last input left unread is not ours
    // Feed skips a stream that still has input, so a leftover count would keep the new message
    // from being handed over.
    zs->avail_in = 0;
    const std::uint8_t* const end = deflated.data() + deflated.size();
    const std::uint8_t* fed = deflated.data();
    for (;;) {
        Feed(zs, fed, end);
        ensureRoom();
        const std::size_t room = std::min<std::size_t>(buffer.size() - total, UINT_MAX);
        zs->next_out = buffer.data() + total;
        zs->avail_out = static_cast<uInt>(room);
        const int rc = inflate(zs, Z_NO_FLUSH);
        total += room - zs->avail_out;
        // Checked after writing, so on TooLarge total already includes bytes past the cap.
        if (total > maxBytes) return GzipError::TooLarge;
        switch (rc) {
        case Z_OK:
            continue;
        case Z_STREAM_END:
            ensureRoom();  // the final read that finds the end needs its free step too
            return zs->next_in == end && zs->avail_in == 0 && fed == end ? GzipError::None : GzipError::Corrupt;
        case Z_BUF_ERROR:
            if (zs->avail_in == 0 && fed == end) return GzipError::Truncated;
            continue;
        default:
            return GzipError::Corrupt;
        }
    }
}

}  // namespace Corvel
