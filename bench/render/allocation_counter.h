// Counts heap allocations made through operator new in this program (benchmarks only).
#pragma once

namespace ks::bench {
long long AllocationCount();
}
