#pragma once

// Room for large result texts. A fresh buffer of many megabytes is otherwise
// filled one 4 KiB page fault at a time, which costs more than writing the
// text itself; on Linux the buffer asks for transparent huge pages instead,
// where the kernel offers them (it ignores the advice otherwise).

#include <cstddef>
#include <cstdint>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tinkvell::text {

// Reserves room for `units` UTF-16 units, asking for huge pages when that is large.
inline void reserveLarge(std::u16string& text, std::size_t units)
{
    text.reserve(units);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t end = begin + units * sizeof(char16_t);
    const std::uintptr_t alignedBegin = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t alignedEnd = end & ~(kHugePage - 1);
    // The advice is only a hint: when the kernel refuses it, nothing changes.
    if (alignedEnd > alignedBegin)
        // NOLINTNEXTLINE(performance-no-int-to-ptr): madvise takes the page-aligned address.
        ::madvise(reinterpret_cast<void*>(alignedBegin), alignedEnd - alignedBegin, MADV_HUGEPAGE);
#endif
}

} // namespace tinkvell::text
