/*
 * Hands links to the desktop's default programs through GIO; a folder is turned into a file URI
 * and then takes the same path as a link.
 */
#include "desktop/linux/gio_opener.h"

#include "desktop/linux/gobject.h"
#include "desktop/linux/toolkit_tuning.h"

#include <gio/gio.h>

namespace tavix::desktop {

Result<void> GioOpener::open_link(const std::string& url)
{
    const Ref<GAppLaunchContext> launch(g_app_launch_context_new());
    leave_out_tuning(launch.get());
    GlibError error;
    if (!g_app_info_launch_default_for_uri(url.c_str(), launch.get(), error.out())) {
        // Either code becomes the fixed `no_program_set`; other errors pass on GLib's own text.
        if (error.is(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED) || error.is(G_IO_ERROR, G_IO_ERROR_NOT_FOUND))
            return fail(no_program_set);
        return fail(error.text());
    }
    return {};
}

Result<void> GioOpener::open_folder(const std::filesystem::path& folder)
{
    const Ref<GFile> file(g_file_new_for_path(folder.c_str()));
    return open_link(take_string(g_file_get_uri(file.get())));
}

} // namespace tavix::desktop
