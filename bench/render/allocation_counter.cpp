// Replaces the global operator new/delete with counting ones; kept in its own file so the
// compiler never inlines a malloc-backed new into a caller's delete.
#include "bench/render/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ks::bench {
long long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace ks::bench
