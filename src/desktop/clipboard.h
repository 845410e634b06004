#pragma once

#include <optional>
#include <string>

namespace tavix::desktop {

/// The text that the user last copied, for a page's Paste button. Pages may not read the clipboard themselves, so
/// that no frame inside them can; a call through the bridge comes from the page alone.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    /// None when the clipboard holds no text. Any thread but the UI thread, which it waits for.
    virtual std::optional<std::string> text() = 0;
};

} // namespace tavix::desktop
