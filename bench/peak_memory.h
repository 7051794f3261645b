#pragma once

// The process's peak resident memory, for benchmarks that report how many
// bytes a conversion needs per unit of its input. The peak never falls, so
// the figure belongs to one benchmark only when it runs alone
// (--benchmark_filter).

#include <cstddef>
#include <sys/resource.h>

namespace tinkvell::bench {

// Peak resident memory of this process so far, in bytes.
inline double peakResidentBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0; // ru_maxrss is in KiB on Linux
}

} // namespace tinkvell::bench
