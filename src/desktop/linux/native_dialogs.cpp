/*
 * Shows GTK's dialogs for a thread that waits for the answer. `ask` has the main loop put the
 * dialog up, then blocks on a future, which the dialog's `Done` callback fulfils when the user
 * responds. The asking thread must not be the one that runs GTK's loop, since blocking that would
 * keep the response from ever arriving.
 */
#include "desktop/linux/native_dialogs.h"

#include "desktop/linux/pin_dialog.h"

#include <future>

namespace tavix::desktop {

namespace {

/// Shows itself, and deletes itself once it has answered.
class FileChooser {
public:
    // A value in `save_as` makes this a save dialog and is the name it suggests. Make it only with
    // `new`, as `on_response` deletes it.
    FileChooser(GtkWindow* owner, const std::string& title, const FileFilter& kind,
                const std::optional<std::string>& save_as, NativeDialogs::Done done)
        : m_dialog(gtk_file_chooser_native_new(title.c_str(), owner,
                                               save_as ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                               nullptr, nullptr))
        , m_done(std::move(done))
    {
        gtk_file_chooser_add_filter(chooser(), new_file_filter(kind));
        gtk_file_chooser_set_current_folder(chooser(), g_get_home_dir());
        if (save_as) {
            gtk_file_chooser_set_current_name(chooser(), save_as->c_str());
            gtk_file_chooser_set_do_overwrite_confirmation(chooser(), TRUE);
        }
        connect<&FileChooser::on_response>(m_dialog.get(), "response", this);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(m_dialog.get()), TRUE);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(m_dialog.get()));
    }

private:
    GtkFileChooser* chooser() const { return GTK_FILE_CHOOSER(m_dialog.get()); }

    void on_response(int response)
    {
        // Null, and so empty, when the choice has no local path; an accepted dialog then counts as
        // cancelled.
        auto path = take_string(gtk_file_chooser_get_filename(chooser()));
        const bool picked = response == GTK_RESPONSE_ACCEPT && !path.empty();
        m_done(picked ? std::optional(std::move(path)) : std::nullopt);
        // Must come last, as it destroys the members. GLib holds its own reference to the dialog
        // while the signal is being emitted.
        delete this;
    }

    Ref<GtkFileChooserNative> m_dialog;
    NativeDialogs::Done m_done;
};

} // namespace

GtkFileFilter* new_file_filter(const FileFilter& kind)
{
    // Each letter of the extension in either case, since other programs name their files as they like
    // ("Export.Json", "Team.iCS").
    std::string pattern = "*.";
    // The extension "ics" gives "*.[iI][cC][sS]"; digits and other characters stay as they are.
    for (const char letter : kind.extension) {
        if (g_ascii_isalpha(letter))
            pattern += {'[', g_ascii_tolower(letter), g_ascii_toupper(letter), ']'};
        else
            pattern += letter;
    }
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, kind.name.c_str());
    gtk_file_filter_add_pattern(filter, pattern.c_str());
    return filter;
}

std::optional<std::string> NativeDialogs::ask(std::string_view owner, const std::function<void(GtkWindow*, Done)>& show)
{
    // `std::function` needs a callable that can be copied, which a promise can't be, so the
    // callback shares it.
    const auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
    auto answered = answer->get_future();
    m_loop.run_and_wait([&] {
        show(m_windows.gtk_window(owner),
             [answer](std::optional<std::string> text) { answer->set_value(std::move(text)); });
    });
    // Returns once `Done` has been called, with no value for a cancelled dialog. `Done` may be
    // called only once, as a second `set_value` throws; if each copy of it is destroyed uncalled,
    // `get` throws instead of waiting for ever.
    return answered.get();
}

std::optional<std::filesystem::path> NativeDialogs::pick_file_to_open(std::string_view owner, const std::string& title,
                                                                      const FileFilter& filter)
{
    return ask(owner, [&](GtkWindow* window, Done done) {
        new FileChooser(window, title, filter, std::nullopt, std::move(done));
    });
}

std::optional<std::filesystem::path> NativeDialogs::pick_file_to_save(std::string_view owner, const FileFilter& filter,
                                                                      const std::string& name)
{
    return ask(owner, [&](GtkWindow* window, Done done) {
        // A save dialog has no title of its own to show, so the filter's name serves as one.
        new FileChooser(window, filter.name, filter, name, std::move(done));
    });
}

std::optional<std::string> NativeDialogs::ask_pin(std::string_view owner, const PinQuestion& question)
{
    return ask(owner, [&](GtkWindow* window, Done done) { show_pin_dialog(window, question, std::move(done)); });
}

} // namespace tavix::desktop
