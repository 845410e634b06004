/*
 * Does the steps that setting commands share: changing the settings through the store, sending
 * "changed" after a good save, and checking values. Since redraw_after takes the outcome of a
 * save, the save has ended before the event goes out.
 */
#include "commands/settings/setter.h"

#include "base/civil_text.h"
#include "desktop/desktop.h"
#include "labels/translate.h"
#include "store/store.h"

#include <algorithm>

namespace tavix::commands {

Result<void> save(Context& context, const std::function<void(Settings&)>& change)
{
    TRY(context.store.change_settings(change));
    return {};
}

Result<void> redraw_after(Context& context, Result<void> saved)
{
    if (saved)
        context.desktop.events.emit("changed");
    return saved;
}

std::optional<std::string> if_among(const std::string& value, std::initializer_list<std::string_view> stored)
{
    // The comparison is exact, capitals included.
    return std::ranges::find(stored, value) == stored.end() ? std::nullopt : std::optional(value);
}

Result<std::int32_t> typed_minute_of_day(std::string_view hour, std::string_view minute)
{
    const auto time = parse_hour_minute(hour, minute);
    if (!time)
        return fail(labels::tr("The time must be 24-hour: hours 00-23, minutes 00-59."));
    return time->minute_of_day();
}

} // namespace tavix::commands
