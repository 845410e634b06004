#pragma once

#include <cstddef>

namespace tavix::memory {

/// Asks for this fresh memory to be backed by large pages where the system has them. Touching a large block for
/// the first time then costs a few page faults instead of one for every 4 KiB. Only the whole large pages inside
/// the block are affected; nothing is done where the system does not offer them.
void prefer_large_pages(void* start, std::size_t size);

} // namespace tavix::memory
