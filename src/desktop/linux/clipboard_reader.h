#pragma once

#include "desktop/clipboard.h"
#include "desktop/main_loop.h"

namespace tavix::desktop {

/// The desktop's clipboard, read without a nested loop while the asking thread waits.
class ClipboardReader final : public Clipboard {
public:
    explicit ClipboardReader(MainLoop& loop)
        : m_loop(loop)
    {}

    std::optional<std::string> text() override;

private:
    MainLoop& m_loop;
};

} // namespace tavix::desktop
