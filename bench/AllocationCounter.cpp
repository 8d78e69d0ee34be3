#include "AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

thread_local AllocationCounter::Tally* t_tally = nullptr;

} // namespace

AllocationCounter::Scope::Scope()
    : m_outer(t_tally) {
    t_tally = &m_tally;
}

AllocationCounter::Scope::~Scope() {
    t_tally = m_outer;
}

// The default operator new, counted. The other forms (arrays, nothrow) call
// this one, and every operator delete frees with free().
void* operator new(std::size_t size) {
    if (AllocationCounter::Tally* tally = t_tally) {
        ++tally->count;
        tally->largest = std::max(tally->largest, size);
    }
    for (;;) {
        if (void* memory = std::malloc(size == 0 ? 1 : size)) {
            return memory;
        }
        if (std::new_handler handler = std::get_new_handler()) {
            handler();
        } else {
            throw std::bad_alloc();
        }
    }
}
