/*
 * Answers a page's call either on the UI thread or from an asynchronous task, depending on the
 * command's kind in the registry. Both ways share one closure that runs the command and passes its
 * result to the call's answer.
 */
#include "lib/dispatcher.h"

#include "base/spare_stack.h"
#include "commands/shell/bind.h"

namespace tavix::lib {

namespace {

bool has_ended(const std::future<void>& task)
{
    return task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

void Dispatcher::dispatch(desktop::PageCall call)
{
    const bool is_task = m_registry.kind_of(call.command) == commands::Registry::Kind::Task;
    // noexcept, so that an exception reaches the crash hook instead of vanishing in the future.
    auto answer = [this, call = std::move(call)]() noexcept {
        call.answer(run(call.window, call.command, call.arguments));
    };
    if (is_task) {
        // Destroying a future from std::async blocks until its task ends, so only ended ones are
        // removed.
        std::erase_if(m_tasks, has_ended);
        m_tasks.push_back(std::async(std::launch::async, [answer = std::move(answer)] {
            const SpareStack spare_stack;
            answer();
        }));
    } else {
        answer();
    }
}

Result<std::string> Dispatcher::run(const std::string& window, std::string_view command,
                                    std::string_view arguments) const
{
    if (command.starts_with(commands::page_operation_prefix) && !m_registry.kind_of(command))
        return fail("Command {} not allowed by ACL", command);
    return m_registry.call(m_context, {window}, command, arguments);
}

void Dispatcher::wait_for_tasks(std::chrono::milliseconds limit) const
{
    // One deadline serves all tasks: three slow ones and a limit of 1 s cost 1 s, not 3.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (const auto& task : m_tasks)
        task.wait_until(deadline);
}

} // namespace tavix::lib
