#pragma once

#include "base/civil_time.h"
#include "base/json/form.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tavix::commands {

struct PickerDay {
    std::string date;
    int day = 0;
    bool enabled = false;
    bool selected = false;
    bool today = false;
    bool past = false;
    /// It belongs to the month before or after.
    bool other = false;

    static constexpr auto json_form()
    {
        using json::field;
        using D = PickerDay;
        return json::record("PickerDay", field("date", &D::date), field("day", &D::day), field("enabled", &D::enabled),
                            field("selected", &D::selected), field("today", &D::today), field("past", &D::past),
                            field("other", &D::other));
    }
};

/// One month of the form's date picker.
struct MonthPicker {
    std::string title;
    /// The heads of the weekday columns.
    std::vector<std::string> names;
    /// Always six weeks, so that the picker keeps its size.
    std::vector<PickerDay> days;
    std::string prev;
    std::string next;
    /// Today, tomorrow and a week from today.
    std::array<std::string, 3> chips;

    static constexpr auto json_form()
    {
        using json::field;
        using M = MonthPicker;
        return json::record("MonthPicker", field("title", &M::title), field("names", &M::names),
                            field("days", &M::days), field("prev", &M::prev), field("next", &M::next),
                            field("chips", &M::chips));
    }
};

MonthPicker month_picker(Month month, Date selected, Date today, const std::function<bool(Date)>& can_pick);

} // namespace tavix::commands
