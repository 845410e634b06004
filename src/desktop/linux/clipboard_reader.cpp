#include "desktop/linux/clipboard_reader.h"

#include <gtk/gtk.h>

#include <future>
#include <memory>

namespace tavix::desktop {

namespace {

using Answer = std::promise<std::optional<std::string>>;

void on_text(GtkClipboard*, const gchar* text, gpointer data)
{
    const std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    answer->set_value(text ? std::optional<std::string>(text) : std::nullopt);
}

} // namespace

std::optional<std::string> ClipboardReader::text()
{
    auto answer = std::make_unique<Answer>();
    auto answered = answer->get_future();
    m_loop.run_and_wait([&] {
        // GTK answers even when the owner never does, after a while, with no text.
        gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), on_text, answer.release());
    });
    return answered.get();
}

} // namespace tavix::desktop
