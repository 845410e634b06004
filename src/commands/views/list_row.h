#pragma once

#include "base/json/form.h"
#include "commands/views/row_place.h"
#include "core/checklist.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::commands {

/// One row of the List, as the page draws it.
struct ListRow {
    ItemNumber id;
    std::string_view title;
    std::string_view description;
    std::string note; ///< The description on one line.
    std::string when;
    core::Status status = core::Status::Pending;
    bool done = false;
    bool event = false;
    std::string_view location;
    std::string_view calendar; ///< The subscribed calendar that it comes from.
    std::string_view color;
    std::string_view label;
    /// The label that the filter leaves out by, which keeps it through a rename.
    core::LabelId label_id;
    std::string flag;
    std::string zone_text;
    core::Repeat repeat = core::Repeat::None;
    std::string repeat_tag;
    std::string repeat_sentence;
    std::string snooze;
    std::string_view section;
    std::string_view unlisted; ///< Why the List normally leaves the row out.
    std::string alerted;       ///< When its last alert came.
    std::string alert_tag;
    std::string at;      ///< The start on the item's clock; with `id` it names the occurrence.
    bool series = false; ///< It is a repeating event.
    bool repeats = false;
    bool upcoming = false;
    bool beyond = false;    ///< It lies further ahead than the List shows at first.
    std::string_view owner; ///< Of the share that it came from.
    bool view_only = false;
    bool unanswered = false; ///< Its time has come and nobody has dealt with it.
    bool on_now = false;
    double progress = 0;        ///< How much of a running event has passed, 0 to 1.
    std::optional<double> soon; ///< How much of the last hour before it has passed, 0 to 1.
    std::string soon_text;
    std::optional<std::int64_t> ahead; ///< Minutes until it starts.
    std::vector<core::Step> checklist;
    std::string steps_text;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record(
            "ListRow", field("id", &ListRow::id), field("title", &ListRow::title),
            field("description", &ListRow::description), field("note", &ListRow::note), field("when", &ListRow::when),
            field("status", &ListRow::status), field("done", &ListRow::done), field("event", &ListRow::event),
            field("location", &ListRow::location), field("calendar", &ListRow::calendar),
            field("color", &ListRow::color), field("label", &ListRow::label), field("labelId", &ListRow::label_id),
            field("flag", &ListRow::flag), field("zoneText", &ListRow::zone_text), field("repeat", &ListRow::repeat),
            field("repeatTag", &ListRow::repeat_tag), field("repeatSentence", &ListRow::repeat_sentence),
            field("snooze", &ListRow::snooze), field("section", &ListRow::section),
            field("unlisted", &ListRow::unlisted), field("alerted", &ListRow::alerted),
            field("alertTag", &ListRow::alert_tag), field("at", &ListRow::at), field("series", &ListRow::series),
            field("repeats", &ListRow::repeats), field("upcoming", &ListRow::upcoming),
            field("beyond", &ListRow::beyond), field("owner", &ListRow::owner), field("viewOnly", &ListRow::view_only),
            field("unanswered", &ListRow::unanswered), field("onNow", &ListRow::on_now),
            field("progress", &ListRow::progress), field("soon", &ListRow::soon),
            field("soonText", &ListRow::soon_text), field("ahead", &ListRow::ahead),
            field("checklist", &ListRow::checklist), field("stepsText", &ListRow::steps_text));
    }
};

ListRow list_row(const RowPlace& place, const ViewPrefs& prefs);

} // namespace tavix::commands
