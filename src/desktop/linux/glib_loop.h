#pragma once

#include "desktop/main_loop.h"

#include <thread>

namespace tavix::desktop {

/// GTK's main loop. The thread that makes it is the UI thread.
class GlibLoop final : public MainLoop {
public:
    void post(Task task) override;
    void post_after(std::chrono::milliseconds delay, Task task) override;
    bool is_ui_thread() const override;
    void exit(int code) override;

    /// Runs until `exit`, or until the session asks the process to end, and gives the exit code.
    int run();

private:
    std::thread::id m_thread = std::this_thread::get_id();
    int m_exit_code = 0;
};

} // namespace tavix::desktop
