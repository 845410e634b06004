/*
 * Works out the colour a calendar is shown in, and cuts stored calendars down to the fields that
 * sync carries as JSON.
 */
#include "store/calendar.h"

#include "base/json.h"
#include "store/label.h"

namespace tavix::store {

std::string Calendar::shown_color() const
{
    // Id 1 takes the palette's first colour; ids past its end start over.
    return color.value_or(std::string(palette[(id.value - 1) % palette.size()]));
}

std::vector<Shared> shared_calendars(const std::vector<Calendar>& calendars)
{
    std::vector<Shared> shared;
    shared.reserve(calendars.size());
    for (const auto& calendar : calendars)
        shared.push_back({calendar.id, calendar.name, calendar.url, calendar.color, calendar.hidden});
    return shared;
}

std::string write_calendar_list(const std::vector<Shared>& calendars)
{
    return json::to_text(calendars);
}

} // namespace tavix::store
