/*
 * Finds the row of a fixed table that fits a label and turns it into the options for making that
 * window. A new kind of window needs a row here, or its label gives none.
 */
#include "windows/templates.h"

#include "windows/labels.h"

namespace tavix::windows {

namespace {

using enum desktop::WindowRole;

struct Template {
    std::string_view label;
    std::string_view title;
    desktop::WindowRole role;
    /// Except for the main window, the height is only where the page starts to fit it from.
    desktop::Size size;
    desktop::Size minimum_size{};
};

constexpr std::array templates{
    Template{main_label, "Tavix", Main, {560, 560}, {440, 420}},
    Template{settings_label, "Tavix settings", Dialog, {720, 600}},
    Template{profile_label, "Tavix profile", Dialog, {460, 420}},
    Template{form_label, "Tavix reminder", Dialog, {480, 520}},
    Template{popup_label, "Tavix popup", Popup, {260, 300}},
    Template{detail_label, "Tavix details", Dialog, {480, 300}},
    Template{alert_prefix, "Tavix alert", Alert, {400, 300}},
};

} // namespace

std::optional<desktop::WindowOptions> window_template(std::string_view label)
{
    // An alert's label goes on after the prefix, so it is cut down to the prefix to meet its row.
    // Any other label must match a row whole.
    const auto kind = label.starts_with(alert_prefix) ? alert_prefix : label;
    for (const auto& entry : templates) {
        if (entry.label != kind)
            continue;
        // The label is the one asked for, not the row's, so that alerts sharing a row stay apart.
        // Only Settings may read the clipboard.
        return desktop::WindowOptions{
            .label = std::string(label),
            .title = std::string(entry.title),
            .role = entry.role,
            .size = entry.size,
            .minimum_size = entry.minimum_size,
            .reads_clipboard = label == settings_label,
        };
    }
    return std::nullopt;
}

} // namespace tavix::windows
