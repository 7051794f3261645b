#pragma once

// The sound tests replace the global operator new with one that counts, so
// that a test can tell whether a block path allocated.

#include <cstddef>

namespace tinkvell::sound::test {

// Allocations made through operator new by the whole program so far.
[[nodiscard]] std::size_t allocationsSoFar() noexcept;

} // namespace tinkvell::sound::test
