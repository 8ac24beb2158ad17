// The keyboard filter's cost per key event while locked: KeyHookProc against a desktop that
// answers the key state from an array, as the real one does from its tracked state.
// Goal: under 20 ns an event, and no allocation (allocs_per_event 0).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "lock/KeyHook.h"
#include "platform/Messages.h"
#include "support/NullDesktop.h"

namespace {

std::atomic<long> allocations{0};

using namespace varnok::platform;

// Every operation but the key state, which the filter reads, does nothing.
class KeyStateDesktop final : public varnok::fakes::NullDesktop {
 public:
  std::array<bool, 256> down{};

  int16_t GetKeyState(int vk) override { return down[vk & 0xFF] ? int16_t(0x8000) : 0; }
};

// One key event per iteration: the key, its flags, whether Ctrl is held, the message.
void Filter(benchmark::State& state, uint32_t vk, uint32_t flags, bool ctrl, uintptr_t message) {
  KeyStateDesktop desktop;
  desktop.down[0x11] = ctrl;
  varnok::lock::KeyHook hook(desktop);
  KBDLLHOOKSTRUCT record;
  record.vkCode = vk;
  record.flags = flags;
  const long before = allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(&record);
    benchmark::DoNotOptimize(hook.KeyHookProc(HC_ACTION, message, &record));
  }
  state.counters["allocs_per_event"] =
      benchmark::Counter(double(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(Filter, typed_letter_passes, 'A', 0, false, WM_KEYDOWN);
BENCHMARK_CAPTURE(Filter, alt_tab_swallowed, 0x09, LLKHF_ALTDOWN, false, WM_SYSKEYDOWN);
BENCHMARK_CAPTURE(Filter, ctrl_esc_swallowed, 0x1B, 0, true, WM_KEYDOWN);
BENCHMARK_CAPTURE(Filter, windows_key_swallowed, 0x5B, 0, false, WM_KEYUP);

}  // namespace

// Counts every allocation of the process; the filter must make none. GCC takes the free() in
// the replaced delete for a mismatch with the replaced new it has inlined elsewhere.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

BENCHMARK_MAIN();
