/*
 * Keeps the calendar records behind a mutex: lock() hands out a CalendarList that takes it and
 * then loads the file if no load has succeeded yet. Changes made through the list are written by
 * save(), and a failed write is remembered for save_if_unsaved() to try again.
 */
#include "store/calendars_file.h"

#include "base/log.h"
#include "store/record_file.h"

#include <algorithm>

namespace tavix::store {

CalendarsFile::CalendarsFile(DataFile file)
    : m_file(std::move(file))
{}

CalendarList CalendarsFile::lock()
{
    return CalendarList(*this);
}

void CalendarsFile::load()
{
    if (m_loaded)
        return;
    m_records.clear();
    bool in_part = false;
    const auto id_of = [](const Calendar& calendar) { return std::optional(std::to_string(calendar.id.value)); };
    if (auto records = read_json_list<Calendar>(m_file, in_part, id_of)) {
        m_records = std::move(*records);
        m_loaded = {};
        // The damaged file is kept aside whole, and what could be read of it takes its place.
        if (in_part)
            m_unsaved = !write_json(m_file, m_records);
    } else {
        // The kept error makes the next lock() read the file again; the records are left empty.
        m_loaded = std::unexpected(records.error());
    }
}

CalendarList::CalendarList(CalendarsFile& owner)
    : m_owner(owner)
    , m_lock(owner.m_mutex)
{
    m_owner.load();
}

Calendar* CalendarList::find(core::CalendarId id) const
{
    const auto found = std::ranges::find(m_owner.m_records, id, &Calendar::id);
    // Points into the shared records, so it must not be used once the list is gone.
    return found == m_owner.m_records.end() ? nullptr : &*found;
}

std::string CalendarList::name_of(core::CalendarId id) const
{
    const auto* calendar = find(id);
    return calendar ? calendar->name : std::string();
}

Result<void> CalendarList::save()
{
    // An error here returns before the write, so the file stays as it is.
    TRY(readable());
    auto written = write_json(m_owner.m_file, records());
    m_owner.m_unsaved = !written;
    return written;
}

void CalendarList::save_if_unsaved()
{
    if (!m_owner.m_unsaved)
        return;
    if (const auto complaint = m_owner.m_retried.note(save()))
        log::store.error("calendars: {}", *complaint);
}

} // namespace tavix::store
