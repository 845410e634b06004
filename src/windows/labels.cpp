/*
 * Turns item numbers into alert window labels and back; a label without the prefix, or with no
 * readable number after it, gives none.
 */
#include "windows/labels.h"

#include "base/text.h"

namespace tavix::windows {

std::string alert_label(store::ItemNumber number)
{
    return fmt::format("{}{}", alert_prefix, number);
}

std::optional<store::ItemNumber> alert_window_number(std::string_view label)
{
    if (!label.starts_with(alert_prefix))
        return std::nullopt;
    const auto number = text::to_number<std::uint64_t>(label.substr(alert_prefix.size()));
    return number ? std::optional(store::ItemNumber(*number)) : std::nullopt;
}

} // namespace tavix::windows
