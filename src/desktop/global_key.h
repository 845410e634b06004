#pragma once

#include "base/result.h"

#include <functional>

namespace tavix::desktop {

/// Ctrl+Alt and one letter, heard whichever program has the focus. UI thread only.
class GlobalKey {
public:
    virtual ~GlobalKey() = default;

    /// Takes the key; fails when another program holds it.
    virtual Result<void> grab(char letter, std::function<void()> on_press) = 0;
    virtual void release() = 0;
    virtual bool is_grabbed() const = 0;
};

} // namespace tavix::desktop
