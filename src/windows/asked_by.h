#pragma once

namespace tavix::windows {

/// What made a page ask for a window. One asked for by a key shows where its focus is from the start, however long
/// it takes to open.
enum class AskedBy : bool { Pointer, Keys };

/// As the pages tell it: whether a key asked.
constexpr AskedBy asked_by(bool keys)
{
    return keys ? AskedBy::Keys : AskedBy::Pointer;
}

} // namespace tavix::windows
