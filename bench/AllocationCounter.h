// Counts the calling thread's heap allocations while a scope lives: how many,
// and the largest. Linked into every benchmark program, which then allocates
// through malloc as the default operator new does. A size past 1032 bytes is
// worth knowing about: glibc serves larger ones outside its per-thread cache,
// at several times the cost.
#pragma once

#include <cstddef>
#include <cstdint>

namespace AllocationCounter {

struct Tally {
    std::uint64_t count = 0;
    std::size_t largest = 0;
};

class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    const Tally& tally() const { return m_tally; }

private:
    Tally m_tally;
    Tally* m_outer;
};

} // namespace AllocationCounter
