#pragma once

#include "desktop/desktop.h"
#include "desktop/page_files.h"
#include "desktop/secrets.h"

#include <functional>
#include <memory>

namespace tavix::desktop {

/// Connects to the display. Fails when there is none.
Result<void> start_toolkit();

/// The real desktop: GTK, WebKitGTK, the X server and the session bus. Make it after `start_toolkit`,
/// on the thread that is to be the UI thread.
///
/// With TAVIX_AUTOMATION set, WebDriver may drive the windows, and TAVIX_PAGES may name a folder
/// to serve the pages from.
class LinuxDesktop {
public:
    LinuxDesktop(Folders folders, Process& process, embedded::Files pages);
    ~LinuxDesktop();

    Desktop& services();
    Secrets& secrets();

    /// Runs the event loop to its end, and gives the exit code. Should the display go first, as it
    /// may at a session's end, the loop can't go on: `end` is called in its place, with the code 0,
    /// and is to end the process.
    int run(std::function<void(int)> end);

private:
    struct Members;

    std::unique_ptr<Members> m_members;
};

} // namespace tavix::desktop
