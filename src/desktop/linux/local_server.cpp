#include "desktop/linux/local_server.h"

#include "base/log.h"
#include "base/url.h"
#include "desktop/linux/gobject.h"
#include "desktop/product.h"

#include <gio/gio.h>
#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>

namespace tavix::desktop {

void start_local_server(const std::filesystem::path& program, const std::filesystem::path& data_folder)
{
    const auto address = Url::parse(server_base());
    if (std::getenv("TAVIX_SERVER") || !address || address->host != "localhost")
        return;

    const Ref<GSubprocessLauncher> launcher(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE));
    const auto end_with_parent = [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); };
    g_subprocess_launcher_set_child_setup(launcher.get(), end_with_parent, nullptr, nullptr);
    GlibError error;
    const auto server = program.parent_path() / "tavix-server";
    // Told where, as the server would otherwise work the folder out for itself, without the program's fallbacks
    // for a HOME that is unset or relative.
    const auto data = data_folder / "server";
    if (!Ref<GSubprocess>(
            g_subprocess_launcher_spawn(launcher.get(), error.out(), server.c_str(), "--data", data.c_str(), nullptr)))
        log::lib.warn("local sync server: {}", error.text());
}

} // namespace tavix::desktop
