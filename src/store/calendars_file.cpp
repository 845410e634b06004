#include "store/calendars_file.h"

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
    if (auto records = read_json<std::vector<Calendar>>(m_file)) {
        m_records = std::move(*records);
        m_loaded = {};
    } else {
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
    return found == m_owner.m_records.end() ? nullptr : &*found;
}

std::string CalendarList::name_of(core::CalendarId id) const
{
    const auto* calendar = find(id);
    return calendar ? calendar->name : std::string();
}

Result<void> CalendarList::save()
{
    TRY(readable());
    return write_json(m_owner.m_file, records());
}

} // namespace tavix::store
