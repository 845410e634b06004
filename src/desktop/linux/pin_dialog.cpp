/*
 * Builds a modal GTK dialog that asks for a PIN in one or two hidden boxes and hands the outcome
 * to a callback later. While the user types, the accept button is enabled only when the boxes
 * agree. A button, the timeout and the end of the owner window all lead to the dialog's
 * destruction, and the "destroy" handler is the one place that reports the answer and frees the
 * object. The callback gets the PIN on acceptance, otherwise an empty optional.
 */
#include "desktop/linux/pin_dialog.h"

#include "desktop/linux/object_language.h"

#include <unicode/uloc.h>

namespace tavix::desktop {

namespace {

constexpr int margin = 18;
constexpr int spacing = 8;
constexpr int text_columns = 42;

/// Shows itself, and deletes itself with its window.
class PinDialog {
public:
    PinDialog(GtkWindow* owner, const PinQuestion& question, NativeDialogs::Done done)
        : m_dialog(GTK_DIALOG(gtk_dialog_new_with_buttons(
              question.title.c_str(), owner,
              static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
              question.cancel_label.c_str(), GTK_RESPONSE_CANCEL, question.accept_label.c_str(), GTK_RESPONSE_ACCEPT,
              nullptr)))
        , m_done(std::move(done))
    {
        gtk_window_set_resizable(GTK_WINDOW(m_dialog), FALSE);
        gtk_window_set_role(GTK_WINDOW(m_dialog), "pin");
        gtk_dialog_set_default_response(m_dialog, GTK_RESPONSE_ACCEPT);
        gtk_container_set_border_width(GTK_CONTAINER(m_rows), margin);
        gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(m_dialog)), m_rows);
        // The accept button's parent is the box that holds both buttons, so these margins move the
        // two in together, in line with the border around the rows.
        auto* buttons = gtk_widget_get_parent(gtk_dialog_get_widget_for_response(m_dialog, GTK_RESPONSE_ACCEPT));
        gtk_widget_set_margin_end(buttons, margin);
        gtk_widget_set_margin_bottom(buttons, margin);

        add_text(question.message);
        m_pin = add_box(question.pin_label);
        m_repeat = question.repeat_label.empty() ? m_pin : add_box(question.repeat_label);
        if (!question.problem.empty())
            gtk_style_context_add_class(gtk_widget_get_style_context(add_text(question.problem)), "error");
        // No "changed" signal has come yet, so this first check is what turns the accept button
        // off while the boxes are empty.
        on_typed();

        // This has to follow the last widget added, since write_in reaches only what is already in
        // the dialog.
        if (!question.language.empty()) {
            const auto direction = uloc_isRightToLeft(question.language.c_str()) ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
            write_in(GTK_WIDGET(m_dialog), {question.language, direction});
        }

        connect<&PinDialog::on_response>(m_dialog, "response", this);
        connect<&PinDialog::on_destroy>(m_dialog, "destroy", this);
        // g_timeout_add reads the count as milliseconds. The id is kept because the source holds a
        // bare pointer to this object and must be gone before it is deleted.
        m_timeout = g_timeout_add(static_cast<guint>(question.timeout.count()), on_timeout, this);
        gtk_widget_show_all(GTK_WIDGET(m_dialog));
    }

private:
    struct Writing {
        std::string language;
        GtkTextDirection direction;
    };

    /// Sets the widget and all within it in the texts' language and its direction, not the process's:
    /// laid out as that language reads, with their objects on the accessibility bus and the text of
    /// each label and box marked as in it, which a screen reader reads in that language's voice.
    static void write_in(GtkWidget* widget, const Writing& writing)
    {
        gtk_widget_set_direction(widget, writing.direction);
        set_object_language(gtk_widget_get_accessible(widget), writing.language);
        if (GTK_IS_LABEL(widget) || GTK_IS_ENTRY(widget)) {
            PangoAttrList* attributes = pango_attr_list_new();
            // A new Pango attribute spans the whole text, whatever its length, so no range is set.
            // The list takes ownership of it.
            pango_attr_list_insert(attributes,
                                   pango_attr_language_new(pango_language_from_string(writing.language.c_str())));
            if (GTK_IS_LABEL(widget))
                gtk_label_set_attributes(GTK_LABEL(widget), attributes);
            else
                gtk_entry_set_attributes(GTK_ENTRY(widget), attributes);
            // The label or entry holds its own reference by now.
            pango_attr_list_unref(attributes);
        }
        // Unlike gtk_container_foreach, forall also visits a container's internal children. The
        // recursion ends at widgets that are not containers.
        if (GTK_IS_CONTAINER(widget)) {
            gtk_container_forall(
                GTK_CONTAINER(widget),
                [](GtkWidget* child, gpointer writing) { write_in(child, *static_cast<const Writing*>(writing)); },
                const_cast<Writing*>(&writing));
        }
    }

    GtkWidget* add_text(const std::string& text)
    {
        GtkWidget* label = gtk_label_new(text.c_str());
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(label), text_columns);
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_container_add(GTK_CONTAINER(m_rows), label);
        return label;
    }

    GtkEntry* add_box(const std::string& name)
    {
        GtkWidget* box = gtk_entry_new();
        // add_text puts the label into the rows at once, and the box is added further down, so
        // each label stands above its box.
        gtk_label_set_mnemonic_widget(GTK_LABEL(add_text(name)), box);
        gtk_entry_set_visibility(GTK_ENTRY(box), FALSE);
        gtk_entry_set_input_purpose(GTK_ENTRY(box), GTK_INPUT_PURPOSE_PASSWORD);
        gtk_entry_set_activates_default(GTK_ENTRY(box), TRUE);
        connect<&PinDialog::on_typed>(box, "changed", this);
        gtk_container_add(GTK_CONTAINER(m_rows), box);
        return GTK_ENTRY(box);
    }

    void on_typed()
    {
        // With a single box m_repeat is m_pin, so the comparison holds and any non-empty PIN will
        // do. With two, "1234" and "123" keep the button off until the 4 is typed.
        const std::string_view pin = gtk_entry_get_text(m_pin);
        gtk_dialog_set_response_sensitive(m_dialog, GTK_RESPONSE_ACCEPT,
                                          !pin.empty() && pin == gtk_entry_get_text(m_repeat));
    }

    void on_response(int response)
    {
        // The text is copied before the destroy below takes the box away. Any other response, such
        // as closing the window, leaves the answer empty.
        if (response == GTK_RESPONSE_ACCEPT)
            m_answer = gtk_entry_get_text(m_pin);
        gtk_widget_destroy(GTK_WIDGET(m_dialog));
    }

    static gboolean on_timeout(gpointer self)
    {
        // This destroys the dialog and with it deletes `self`, which must not be touched
        // afterwards.
        static_cast<PinDialog*>(self)->on_response(GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }

    void on_destroy()
    {
        g_source_remove(m_timeout);
        // GTK runs connected "destroy" handlers before it takes the children down, so the boxes
        // still exist here.
        for (gpointer sender : std::initializer_list<gpointer>{m_dialog, m_pin, m_repeat})
            disconnect(sender, this);
        m_done(std::move(m_answer));
        delete this;
    }

    GtkDialog* m_dialog;
    GtkWidget* m_rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, spacing);
    GtkEntry* m_pin = nullptr;
    /// The same box as the PIN's when it is asked only once.
    GtkEntry* m_repeat = nullptr;
    guint m_timeout = 0;
    std::optional<std::string> m_answer;
    NativeDialogs::Done m_done;
};

} // namespace

// The object is owned by nobody here: on_destroy deletes it.
void show_pin_dialog(GtkWindow* owner, const PinQuestion& question, NativeDialogs::Done done)
{
    new PinDialog(owner, question, std::move(done));
}

} // namespace tavix::desktop
