#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Kept in its own file, so that no other code of the tests sees these
// definitions inlined into its own allocator calls.
namespace {
std::atomic<std::size_t> allocations{0};
} // namespace

namespace {

void* counted(std::size_t size) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* countedOrThrow(std::size_t size)
{
    if (void* memory = counted(size)) {
        return memory;
    }
    throw std::bad_alloc();
}

} // namespace

// Every form but the aligned ones (left to the library, with their own
// deletes), so that each allocation is freed by its own kind.
void* operator new(std::size_t size) { return countedOrThrow(size); }
void* operator new[](std::size_t size) { return countedOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    return counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    return counted(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t& /*tag*/) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t& /*tag*/) noexcept { std::free(memory); }

namespace tinkvell::sound::test {

std::size_t allocationsSoFar() noexcept { return allocations.load(std::memory_order_relaxed); }

} // namespace tinkvell::sound::test
