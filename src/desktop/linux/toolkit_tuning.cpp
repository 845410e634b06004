#include "desktop/linux/toolkit_tuning.h"

#include <epoxy/egl.h>
#include <jsc/jsc.h>

#include <array>

namespace tavix::desktop {

namespace {

struct Variable {
    const char* name;
    const char* value;
};

/// The pages' process takes its options from the environment only. What the user has set holds.
constexpr std::array variables{
    // Compile only what is twenty times as hot as usual. A long List soon is; the code that runs while
    // a window is built is not, and its machine code would stay in memory for good.
    Variable{"JSC_thresholdForJITAfterWarmUp", "10000"},
    Variable{"JSC_thresholdForJITSoon", "2000"},
    Variable{"JSC_thresholdForOptimizeAfterWarmUp", "20000"},
    Variable{"JSC_thresholdForOptimizeAfterLongWarmUp", "20000"},
    Variable{"JSC_thresholdForOptimizeSoon", "20000"},
    Variable{"JSC_useFTLJIT", "false"},
    // On a heap this small, a collector thread for each core spends its time looking for work.
    Variable{"JSC_numberOfGCMarkers", "1"},
    // It polls the system's free memory in order to drop caches, of which the pages keep none.
    Variable{"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1"},
    Variable{"GDK_GL", "disable"},
};

/// Nothing is drawn with OpenGL, yet WebKit would load the whole driver just to ask for its device.
/// EGL looks for drivers once, so it is shown none here, while the pages' process, which insists on
/// one, still finds them.
void keep_graphics_driver_out()
{
    constexpr auto drivers = "__EGL_VENDOR_LIBRARY_FILENAMES";
    if (g_getenv(drivers))
        return;
    g_setenv(drivers, "", TRUE);
    if (epoxy_has_egl())
        eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    g_unsetenv(drivers);
}

/// In this process the script engine only carries texts. With a compiler or WebAssembly it would put its
/// own signal handler before the crash hook's, and that one cannot run once a stack has overflowed.
void keep_script_engine_plain()
{
    jsc_options_set_boolean(JSC_OPTIONS_USE_JIT, FALSE);
    jsc_options_set_boolean("usePollingTraps", TRUE);
    jsc_options_set_boolean("useWasm", FALSE);
    jsc_options_set_boolean("useWasmFaultSignalHandler", FALSE);
}

std::optional<std::string> taken_theme;

void take_theme_out()
{
    constexpr auto theme = "GTK_THEME";
    if (const char* named = g_getenv(theme)) {
        taken_theme = named;
        g_unsetenv(theme);
    }
}

} // namespace

const std::optional<std::string>& environment_theme()
{
    return taken_theme;
}

void tune_toolkit()
{
    take_theme_out();
    for (const auto& [name, value] : variables)
        g_setenv(name, value, FALSE);
    keep_graphics_driver_out();
    keep_script_engine_plain();
}

void leave_out_tuning(GAppLaunchContext* launch)
{
    for (const auto& [name, value] : variables) {
        if (g_strcmp0(g_getenv(name), value) == 0)
            g_app_launch_context_unsetenv(launch, name);
    }
    if (taken_theme)
        g_app_launch_context_setenv(launch, "GTK_THEME", taken_theme->c_str());
}

} // namespace tavix::desktop
