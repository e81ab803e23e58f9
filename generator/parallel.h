// Splitting a range of rows over a few threads. Each thread gets one
// contiguous share and writes only its own rows, so the result is the same
// whatever the number of threads.
#pragma once

#include "system/system.h"

#include <thread>
#include <vector>

// The cores this process may run on (its affinity, so `taskset` counts), 1 to 8.
inline int usable_threads()
{
    const int n = usable_cores();
    return n > 8 ? 8 : n;
}

// Runs work(lo, hi) over [0, n) cut into `threads` contiguous shares.
template <typename F> void in_parallel(int n, int threads, F work)
{
    if (threads <= 1 || n < 2 * threads) {
        work(0, n);
        return;
    }
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        int lo = static_cast<int>(static_cast<long long>(n) * t / threads);
        int hi = static_cast<int>(static_cast<long long>(n) * (t + 1) / threads);
        pool.emplace_back(work, lo, hi);
    }
    for (std::thread& th : pool)
        th.join();
}
