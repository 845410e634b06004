/*
 * Gives the calling thread a 96 KiB alternate signal stack and puts the earlier one back on
 * destruction.
 */
#include "base/spare_stack.h"

namespace tavix {

namespace {

constexpr std::size_t size = std::size_t{96} * 1024;

} // namespace

SpareStack::SpareStack()
    : m_memory(std::make_unique_for_overwrite<std::byte[]>(size))
{
    const stack_t stack{.ss_sp = m_memory.get(), .ss_size = size};
    sigaltstack(&stack, &m_previous);
}

SpareStack::~SpareStack()
{
    // sigaltstack concerns the calling thread, so construct and destroy on the same one. The
    // system lets go of the block before m_memory frees it.
    sigaltstack(&m_previous, nullptr);
}

} // namespace tavix
