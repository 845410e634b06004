#pragma once

#include "store/calendar.h"
#include "store/complaint.h"
#include "store/data_file.h"

#include <mutex>
#include <vector>

namespace tavix::store {

class CalendarList;

/// The subscribed calendars in memory and calendars.json behind them, which is read at the first use that can
/// read it. Until then each use finds an empty list.
class CalendarsFile {
public:
    explicit CalendarsFile(DataFile file);

    CalendarList lock();

private:
    friend class CalendarList;

    void load();

    std::mutex m_mutex;
    DataFile m_file;
    Result<void> m_loaded = fail("not read yet");
    std::vector<Calendar> m_records;
    /// The last write failed: what the list holds is not all on the disk yet.
    bool m_unsaved = false;
    LastComplaint m_retried;
};

/// The subscribed calendars, locked for as long as this object lives. Change them in place, then `save()`.
class CalendarList {
public:
    std::vector<Calendar>& records() { return m_owner.m_records; }
    const std::vector<Calendar>& records() const { return m_owner.m_records; }

    auto begin() { return records().begin(); }
    auto end() { return records().end(); }
    auto begin() const { return records().begin(); }
    auto end() const { return records().end(); }

    /// The calendar with that id, or null.
    Calendar* find(core::CalendarId id) const;

    /// The name of the calendar with that id; empty when there is none.
    std::string name_of(core::CalendarId id) const;

    /// An error while calendars.json cannot be read. The list is then empty only for want of knowing better.
    const Result<void>& readable() const { return m_owner.m_loaded; }

    /// Writes calendars.json. After a failed write the list keeps its changes. Nothing is logged.
    Result<void> save();
    /// Writes it again when the last write failed, as once the disk has room: the list may be shown with those
    /// changes until the program ends without another save. A failure is logged once while it lasts.
    void save_if_unsaved();

private:
    friend class CalendarsFile;

    explicit CalendarList(CalendarsFile& owner);

    CalendarsFile& m_owner;
    std::unique_lock<std::mutex> m_lock;
};

} // namespace tavix::store
