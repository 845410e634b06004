#pragma once

#include "desktop/memory/memory_desktop.h"

#include <string>

namespace tavix::headless {

/// Plays the pages' part over standard output:
///
///     > {"id":1,"window":"main","command":"list","args":{}}
///     < {"id":1,"ok":{...}}                       or {"id":1,"error":"..."}
///     < {"event":"changed","to":null,"payload":null}
///     < {"desktop":"created","window":"alert-3"}  also "shown", "hidden", "destroyed"
///     > {"id":2,"pin":"1234"}                     is typed into the next PIN dialog; without one, that cancels
///
/// Scripts rely on these forms. An answer follows the events and window changes of its command. UI thread only.
class LineProtocol {
public:
    explicit LineProtocol(desktop::MemoryDesktop& desktop);

    void on_line(const std::string& line);

    /// Ends the loop once every call has its answer.
    void on_end_of_input();

private:
    void answer(const std::string& id, const Result<std::string>& result);
    void exit_when_done();

    desktop::MemoryDesktop& m_desktop;
    std::size_t m_unanswered = 0;
    bool m_input_ended = false;
};

} // namespace tavix::headless
