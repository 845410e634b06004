#pragma once

#include <csignal>
#include <cstddef>
#include <memory>

namespace tavix {

/// While it lives, signal handlers of this thread run on a stack of their own. Without one, a thread
/// whose stack has run out takes the process down before the crash hook can say or do anything.
class SpareStack {
public:
    SpareStack();
    ~SpareStack();
    SpareStack(const SpareStack&) = delete;
    SpareStack& operator=(const SpareStack&) = delete;

private:
    std::unique_ptr<std::byte[]> m_memory;
    stack_t m_previous{};
};

} // namespace tavix
