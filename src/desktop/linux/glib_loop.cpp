/*
 * Runs tasks on GTK's main loop, each moved to the heap, run once by a GLib source and deleted
 * along with it.
 */
#include "desktop/linux/glib_loop.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

namespace tavix::desktop {

namespace {

gboolean run_task(gpointer task)
{
    (*static_cast<MainLoop::Task*>(task))();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer task)
{
    delete static_cast<MainLoop::Task*>(task);
}

gboolean exit_on_signal(gpointer loop)
{
    static_cast<GlibLoop*>(loop)->exit(0);
    return G_SOURCE_CONTINUE;
}

} // namespace

void GlibLoop::post(Task task)
{
    // GTK redraws at a lower priority than this, so redrawing can't hold tasks back.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task(std::move(task)), delete_task);
}

void GlibLoop::post_after(std::chrono::milliseconds delay, Task task)
{
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_task, new Task(std::move(task)),
                       delete_task);
}

bool GlibLoop::is_ui_thread() const
{
    return std::this_thread::get_id() == m_thread;
}

void GlibLoop::exit(int code)
{
    // `gtk_main_quit` needs a running loop. Posted, an exit asked for before `run` takes effect
    // once the loop turns.
    post([this, code] {
        m_exit_code = code;
        gtk_main_quit();
    });
}

int GlibLoop::run()
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(signal, exit_on_signal, this);
    gtk_main();
    return m_exit_code;
}

} // namespace tavix::desktop
