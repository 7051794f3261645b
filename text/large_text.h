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

// Asks for huge pages for the whole 2 MiB pages inside a buffer; a hint
// that changes nothing when the kernel does not follow it.
inline void adviseHugePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + bytes;
    const std::uintptr_t alignedBegin = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t alignedEnd = end & ~(kHugePage - 1);
    if (alignedEnd > alignedBegin)
        // NOLINTNEXTLINE(performance-no-int-to-ptr): madvise takes the page-aligned address.
        ::madvise(reinterpret_cast<void*>(alignedBegin), alignedEnd - alignedBegin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// Reserves room for `units` UTF-16 units, asking for huge pages when that is large.
inline void reserveLarge(std::u16string& text, std::size_t units)
{
    text.reserve(units);
    adviseHugePages(text.data(), units * sizeof(char16_t));
}

} // namespace tinkvell::text
