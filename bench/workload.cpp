/*
 * Builds the benchmarks' items from a random engine with a fixed seed, so that each run gets the
 * same list. An item's title and time are drawn first, then perhaps a repeat rule, then an event
 * or a reminder, then perhaps alerts, and the later steps read what the earlier ones set. All
 * draws come from one engine, so adding, dropping or moving one changes the items after it. The
 * clock given to the views and the spread of the dates both hang on one fixed present.
 */
#include "workload.h"

#include <fmt/core.h>

#include <array>
#include <random>

namespace tavix::bench {

namespace {

using core::AlertOffset;
using core::Item;
using core::Repeat;

constexpr DateTime present(2026, 3, 10, 12, 0, 0);
constexpr int days_each_way = 2 * 365;

constexpr std::array titles{
    "Call the dentist", "Team meeting",   "Pay the electricity bill",        "Water the plants", "Lunch with Anna",
    "Quarterly review", "ประชุมทีมการตลาด", "Pick up the parcel at the depot", "จ่ายค่าเช่าบ้าน",      "Swimming lesson",
};

struct Place {
    const char* zone;
    const char* country;
};

constexpr std::array<Place, 5> places{{
    {"Europe/Berlin", "DE"},
    {"Asia/Bangkok", "TH"},
    {"America/New_York", "US"},
    {"Europe/London", "GB"},
    {"Australia/Sydney", "AU"},
}};

class Generator {
public:
    Item next_item()
    {
        Item item;
        item.title = one_of(titles);
        if (percent(30))
            item.description = "Bring the papers from last time.\nThe entrance is at the back of the building.";
        // below(1460) - 730 gives -730 to 729 days from the present, and the next line a quarter
        // hour from 07:00 to 20:45.
        const auto day = Date(present) + (below(2 * days_each_way) - days_each_way);
        item.due = at_time(day, TimeOfDay(7 + below(14), 15 * below(4)));
        const auto place = one_of(places);
        item.zone = zones::Zone::find(place.zone);
        item.country = place.country;

        if (percent(20))
            add_rule(item);
        if (percent(50))
            make_event(item);
        else
            make_reminder(item);
        if (percent(60))
            add_alerts(item);

        item.id = fmt::format("{:08x}-0000-4000-8000-{:012x}", m_random(), ++m_made);
        item.updated = to_unix_ms(zones::utc_instant(present - below(days_each_way) * seconds_per_day));
        return item;
    }

private:
    /// The standard fixes the engine's numbers but not a distribution's, so none is used.
    int below(int limit) { return static_cast<int>(m_random() % static_cast<unsigned>(limit)); }
    bool percent(int chance) { return below(100) < chance; }

    template <typename T, std::size_t Size>
    T one_of(const std::array<T, Size>& choices)
    {
        return choices[m_random() % Size];
    }

    void add_rule(Item& item)
    {
        using enum Repeat;
        // Repeated entries are weights: weekly and monthly come up 3 times in 10 each, yearly 2,
        // daily and weekdays 1.
        item.repeat =
            one_of(std::array{Daily, Weekdays, Weekly, Weekly, Weekly, Monthly, Monthly, Monthly, Yearly, Yearly});
        item.next_only = false;
        if (item.repeat != Weekdays && percent(25))
            item.interval = 2 + below(3);
        if (item.repeat == Weekly && percent(40))
            item.days = {weekday_of(Date(item.due)), weekday_of(Date(item.due) + 2)};
        if (core::counts_months(item.repeat))
            item.month_day = item.due.day();

        // A quarter are counted, 2 to 31 times. A third of the rest, so about another quarter, get
        // an end date 30 to 394 days on; the other half have no end.
        if (percent(25))
            item.times = 2 + below(30);
        else if (percent(33))
            item.end_date = Date(item.due) + 30 + below(365);
    }

    void make_event(Item& item)
    {
        auto& event = item.event.emplace();
        event.all_day = percent(15);
        if (event.all_day) {
            // The date alone puts the start at midnight. A one-day event ends on its own date;
            // three in ten end 1 to 4 days later.
            item.due = Date(item.due);
            event.end = Date(item.due) + (percent(30) ? 1 + below(4) : 0);
        } else {
            event.end = item.due + (1 + below(4)) * 30 * seconds_per_minute;
        }
        if (percent(40))
            event.location = "Room 4, Harbour Street 12";
    }

    void make_reminder(Item& item)
    {
        // A repeating reminder in the past is overdue, a single one just one time in ten. This
        // reads the rule, so the rule must be set before.
        if (item.due < present)
            item.status = item.repeats() || percent(10) ? core::Status::Overdue : core::Status::Done;
        if (percent(10))
            item.checklist = "- [x] Find the number\n- [ ] Ask for a date\n- [ ] Write it down";
    }

    void add_alerts(Item& item)
    {
        std::vector alerts{AlertOffset::minutes_before(one_of(std::array{5, 10, 15, 30, 60}))};
        if (percent(30))
            alerts.push_back(AlertOffset::days_before_at(1, TimeOfDay(9, 0)));
        item.alerts = core::normalize_alerts(std::move(alerts), item.kind(), item.due);
    }

    std::mt19937 m_random;
    std::size_t m_made = 0;
};

} // namespace

core::Now workload_now()
{
    return {.instant = zones::utc_instant(present), .pc_zone = zones::Zone::of_pc("Europe/Berlin")};
}

std::vector<Item> workload(std::size_t size)
{
    // A new engine with the default seed, so workload(100) gives the first 100 items of
    // workload(10'000).
    Generator generator;
    std::vector<Item> items;
    items.reserve(size);
    while (items.size() < size)
        items.push_back(generator.next_item());
    return items;
}

} // namespace tavix::bench
