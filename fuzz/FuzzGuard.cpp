#include "fuzz/FuzzGuard.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

// The sanitizer allocator's interface, declared here because GCC ships no header for it; weak,
// so that a build without a sanitizer runtime links and counts nothing.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*)) __attribute__((weak));
std::size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));
}

namespace Corvel::Fuzz {
namespace {

std::atomic<bool> active{false};
std::atomic<std::int64_t> live{0};  // bytes allocated minus bytes freed since the guard began
std::atomic<std::int64_t> peak{0};
std::atomic<std::int64_t> limit{0};
const char* current = "";

// Called from inside the allocator: no allocation, no stdio buffers.
void Fail(const char* kind, std::int64_t seen, std::int64_t allowed) {
    char line[256];
    const int n = std::snprintf(line, sizeof line, "==FuzzGuard== %s: %s used %lld, limit %lld\n", current, kind,
                                static_cast<long long>(seen), static_cast<long long>(allowed));
    if (n > 0) std::fwrite(line, 1, static_cast<std::size_t>(n), stderr);
    std::abort();
}

void OnMalloc(const volatile void*, std::size_t size) {
    if (!active.load(std::memory_order_relaxed)) return;
    const std::int64_t now = live.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    if (now > limit.load(std::memory_order_relaxed)) {
        active = false;
        Fail("heap bytes", now, limit.load());
    }
}

void OnFree(const volatile void* p) {
    if (!active.load(std::memory_order_relaxed) || p == nullptr) return;
    live.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(p)));
}

bool InstallHooks() {
    if (__sanitizer_install_malloc_and_free_hooks == nullptr || __sanitizer_get_allocated_size == nullptr)
        return false;
    return __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
}

// The process's processor time in user mode: the decoders' work on every thread (some targets
// decode on workers), without the kernel's time for page faults, which a loaded machine makes
// several times longer than the work itself.
double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) * 1000.0 + static_cast<double>(usage.ru_utime.tv_usec) / 1000.0;
}

std::size_t inputBytes = 0;
std::size_t allowedBytes = 0;
double startMs = 0;

void SetLimit() {
    limit = static_cast<std::int64_t>(FuzzGuard::MEMORY_FACTOR * inputBytes + FuzzGuard::MEMORY_SLACK_BYTES +
                                      allowedBytes);
}

}  // namespace

FuzzGuard::FuzzGuard(const char* what, std::size_t bytes, bool abortWhenSlow) : abortWhenSlow_(abortWhenSlow) {
    static const bool hooked = InstallHooks();
    (void)hooked;
    current = what;
    inputBytes = 0;
    allowedBytes = 0;
    live = 0;
    peak = 0;
    limit = 0;
    AddInput(bytes);
    startMs = CpuMs();
    active = true;
}

void FuzzGuard::AddInput(std::size_t bytes) {
    inputBytes += bytes;
    SetLimit();
}

void FuzzGuard::AllowBytes(std::size_t bytes) {
    allowedBytes += bytes;
    SetLimit();
}

namespace {

double AllowedMs() { return std::max(FuzzGuard::MIN_TIME_MS, FuzzGuard::MS_PER_KB * static_cast<double>(inputBytes) / 1024.0); }

}  // namespace

bool FuzzGuard::OverTime() const {
#ifdef CORVEL_FUZZ_TIME_LIMIT
    return CpuMs() - startMs > AllowedMs();
#else
    return false;
#endif
}

FuzzGuard::~FuzzGuard() {
    active = false;
    if (abortWhenSlow_ && OverTime())
        Fail("processor ms", static_cast<std::int64_t>(CpuMs() - startMs), static_cast<std::int64_t>(AllowedMs()));
}

std::int64_t FuzzGuard::PeakBytes() { return peak.load(); }

}  // namespace Corvel::Fuzz
