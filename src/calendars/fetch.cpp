#include "calendars/fetch.h"

#include "base/crypto.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "base/utf8.h"
#include "store/store.h"

#include <algorithm>

namespace tavix::calendars {

namespace {

/// Whether a copy is still all that the server sent: one cut short or with a run of zeros where the disk lost a block
/// shows what it holds, but the server's "not modified" would keep it so for good.
bool is_whole(std::string_view copy)
{
    constexpr std::string_view end = "end:vcalendar";
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto last = text::trim(copy);
    return !copy.contains('\0') && last.size() >= end.size() &&
           std::ranges::equal(last.substr(last.size() - end.size()), end, {}, lower);
}

/// Whether the validators are for this copy. A calendar kept by an earlier version has no digest of its copy.
bool is_vouched_for(const store::Calendar& calendar, std::string_view copy)
{
    return is_whole(copy) && (!calendar.copy_digest || *calendar.copy_digest == copy_digest(copy));
}

} // namespace

std::string copy_digest(std::string_view copy)
{
    return crypto::to_hex(crypto::sha256(copy));
}

Result<std::optional<Fetched>> fetch(store::Store& store, const store::Calendar& calendar, const core::Now& now)
{
    // "Not modified" is no use as an answer unless we still have what it refers to.
    const auto copy = cached_copy(store, calendar.id);
    const auto known =
        copy && is_vouched_for(calendar, *copy) ? Validators{calendar.etag, calendar.last_modified} : Validators{};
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
