#pragma once

#include "desktop/dialogs.h"
#include "desktop/linux/web_windows.h"
#include "desktop/main_loop.h"

namespace tavix::desktop {

/// A new, floating filter that shows the files whose name ends in the extension, in any mix of cases.
GtkFileFilter* new_file_filter(const FileFilter& kind);

/// GTK's dialogs. They are shown without a nested loop while the asking thread waits.
class NativeDialogs final : public Dialogs {
public:
    NativeDialogs(MainLoop& loop, const WebWindows& windows)
        : m_loop(loop)
        , m_windows(windows)
    {}

    std::optional<std::filesystem::path> pick_file_to_open(std::string_view owner, const std::string& title,
                                                           const FileFilter& filter) override;
    std::optional<std::filesystem::path> pick_file_to_save(std::string_view owner, const FileFilter& filter,
                                                           const std::string& name) override;
    std::optional<std::string> ask_pin(std::string_view owner, const PinQuestion& question) override;

    /// Takes the user's answer, once.
    using Done = std::function<void(std::optional<std::string>)>;

private:
    std::optional<std::string> ask(std::string_view owner, const std::function<void(GtkWindow*, Done)>& show);

    MainLoop& m_loop;
    const WebWindows& m_windows;
};

} // namespace tavix::desktop
