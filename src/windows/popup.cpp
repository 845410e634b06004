/*
 * A hidden pop-up is shown with a countdown that reveals it by label if nothing has done so
 * before; one already on screen is only resized, moved and given the focus.
 */
#include "windows/popup.h"

#include "windows/labels.h"
#include "windows/placement.h"

namespace tavix::windows {

namespace {

/// For a page that never says it has painted.
constexpr std::chrono::milliseconds latest_reveal(300);

} // namespace

void Popup::show(desktop::Window& popup, const PopupRequest& request)
{
    const auto* form = m_book.find(form_label);
    const auto monitor = form ? form->monitor() : std::nullopt;
    if (!monitor)
        return;
    const auto size = popup_size(request, popup.monitor().value_or(*monitor).scale);
    popup.resize(size);
    popup.move(popup_origin(request, size, form->bounds().origin, *monitor));

    if (!popup.is_visible()) {
        popup.set_cloaked(true);
        popup.show();
        m_reveal.start(latest_reveal, [this, label = popup.label()] { reveal(label); });
    }
    if (!popup.is_focused())
        focus_window(popup);
}

// Looks the window up anew, so a label whose window is gone when the timer fires does nothing.
void Popup::reveal(std::string_view label)
{
    if (auto* popup = m_book.find(label))
        popup->set_cloaked(false);
}

} // namespace tavix::windows
