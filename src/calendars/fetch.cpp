#include "calendars/fetch.h"

#include "base/files.h"
#include "base/log.h"
#include "base/utf8.h"
#include "store/store.h"

namespace tavix::calendars {

Result<std::optional<Fetched>> fetch(store::Store& store, const store::Calendar& calendar, const core::Now& now)
{
    // "Not modified" is no use as an answer unless we still have what it refers to.
    const auto known =
        cached_copy(store, calendar.id) ? Validators{calendar.etag, calendar.last_modified} : Validators{};
    auto fresh = TRY(download(store, calendar.url, known));
    if (!fresh)
        return std::nullopt;
    auto parsed = TRY(ics::parse_calendar(fresh->text, now));
    return Fetched{*std::move(fresh), std::move(parsed)};
}

std::optional<std::string> cached_copy(const store::Store& store, core::CalendarId id)
{
    auto copy = files::read(store.cache_path(id));
    if (!copy || !looks_like_a_calendar(*copy) || !utf8::is_valid(*copy))
        return std::nullopt;
    return *std::move(copy);
}

void keep_copy(const store::Store& store, core::CalendarId id, Fetched& fetched)
{
    if (cached_copy(store, id) == fetched.download.text)
        return;
    if (const auto written = files::replace(store.cache_path(id), fetched.download.text); !written) {
        log::commands.error("calendar {}: {}", id, written.error().text);
        fetched.download.validators = {};
    }
}

} // namespace tavix::calendars
