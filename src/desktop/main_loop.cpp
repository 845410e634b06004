#include "desktop/main_loop.h"

#include <future>
#include <memory>

namespace tavix::desktop {

void MainLoop::run_and_wait(const Task& task)
{
    if (is_ui_thread()) {
        task();
        return;
    }
    // The posted task alone owns the promise, so a loop that drops it still ends the wait.
    auto promise = std::make_shared<std::promise<void>>();
    const auto finished = promise->get_future();
    post([&task, promise = std::move(promise)] {
        task();
        promise->set_value();
    });
    finished.wait();
}

} // namespace tavix::desktop
