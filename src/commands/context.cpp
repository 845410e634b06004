/*
 * Takes the time from the clock and the zone from the desktop session's zone name, both asked anew
 * at each call.
 */
#include "commands/context.h"

#include "desktop/desktop.h"

namespace tavix::commands {

core::Now Context::now() const
{
    return {clock.now(), zones::Zone::of_pc(desktop.session.zone_name())};
}

} // namespace tavix::commands
