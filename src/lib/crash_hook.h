#pragma once

#include "base/clock.h"
#include "desktop/system_process.h"

namespace tavix::lib {

inline constexpr int crash_exit_code = 101;

/// From now on an uncaught exception or a fatal signal, on any thread, is logged and ends the process
/// with `crash_exit_code`. When that comes more than a minute from now, the program starts again, so
/// that alerts go on; sooner, it would only crash again. Both arguments must last as long as the process.
void install_crash_hook(const desktop::SystemProcess& process, const Clock& clock);

} // namespace tavix::lib
