#pragma once

#include "commands/editing/form_rig.h"
#include "lib/engine.h"

namespace tavix::test {

/// The engine with shorthands for the alerts thread and its windows.
class AlertRig : public FormRig {
public:
    using FormRig::FormRig;

    /// Runs one cycle and gives the number of alerts that popped up.
    int tick()
    {
        const auto before = desktop().windows.beeps;
        engine().alerts().tick();
        settle();
        return desktop().windows.beeps - before;
    }

    /// The same at a time of 2 March, or at a whole reading of the PC's clock.
    int tick_at(std::string time)
    {
        set_now(iso_date_time(at(time.contains('T') ? time : "2026-03-02T" + time)));
        return tick();
    }

    bool has_window(std::string_view label = "alert-1") { return desktop().windows.find(label) != nullptr; }

    /// Calls a command from the first item's alert window.
    Result<json::Value> answer(std::string_view command, std::string_view arguments = "{}")
    {
        return call(command, arguments, "alert-1");
    }
};

} // namespace tavix::test
