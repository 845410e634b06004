#pragma once

#include "base/json/form.h"
#include "base/json/writer.h"
#include "commands/views/row_place.h"

#include <string>
#include <vector>

namespace tavix::commands {

/// The List's rows. Each is made only as it is written, so that they are never all in memory.
struct ListRows {
    const ViewPrefs* prefs = nullptr;
    std::vector<RowPlace> places;
};

void to_json(json::Writer& writer, const ListRows& rows);

/// The answer of `list`.
struct ListModel {
    std::string summary;
    ListRows items;
    std::string today;
    bool add_event = false; ///< The add button makes an event, not a reminder.
    std::string start;      ///< The view that the main window opens with.
    std::string filter_row;
    std::string account; ///< Empty while signed out.
    std::string name;
    std::size_t badge = 0;
    std::vector<store::Label> labels;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("ListModel", field("summary", &ListModel::summary), field("items", &ListModel::items),
                            field("today", &ListModel::today), field("addEvent", &ListModel::add_event),
                            field("start", &ListModel::start), field("filterRow", &ListModel::filter_row),
                            field("account", &ListModel::account), field("name", &ListModel::name),
                            field("badge", &ListModel::badge), field("labels", &ListModel::labels));
    }
};

/// Whether the model has its rows; without them it tells only what the window shows above its views.
enum class WithRows : bool { No, Yes };

/// The entries and the preferences must outlive the model.
ListModel list_model(Entries entries, const ViewPrefs& prefs, WithRows rows = WithRows::Yes);

} // namespace tavix::commands
