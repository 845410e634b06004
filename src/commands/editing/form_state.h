#pragma once

#include "commands/editing/draft.h"
#include "commands/editing/form_session.h"
#include "store/label.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavix::commands {

/// An entry of the form's alert menu, with its caption.
using AlertChoice = std::pair<core::AlertOffset, std::string>;

/// Everything that the form starts from.
struct FormState {
    /// The item that a save changes; none when it adds one.
    std::optional<ItemNumber> id;
    Draft draft;
    Scope scope = Scope::All;
    std::optional<std::string> at;
    std::vector<store::Label> labels;

    /// The defaults of each kind, for switching between them. Only a new item has them.
    std::optional<std::vector<core::AlertOffset>> event_alerts;
    std::optional<std::vector<core::AlertOffset>> reminder_alerts;
    std::optional<std::vector<core::AlertOffset>> all_day_alerts;
    /// For reminders, then for events.
    std::optional<std::array<core::Again, 2>> again;

    std::vector<AlertChoice> event_choices;
    std::vector<AlertChoice> reminder_choices;
    std::vector<AlertChoice> all_day_choices;
    /// "22:00 – 07:00"; none while quiet hours are off.
    std::optional<std::string> quiet;
    /// The title came with the request, so quick add should read it at once.
    bool shared = false;
    /// The account signed in, whose labels these are; empty when signed out.
    std::string account;

    static constexpr auto json_form()
    {
        using json::field;
        using S = FormState;
        return json::record("FormState", field("id", &S::id), field("draft", &S::draft), field("scope", &S::scope),
                            field("at", &S::at), field("labels", &S::labels), field("eventAlerts", &S::event_alerts),
                            field("reminderAlerts", &S::reminder_alerts), field("allDayAlerts", &S::all_day_alerts),
                            field("again", &S::again), field("eventChoices", &S::event_choices),
                            field("reminderChoices", &S::reminder_choices), field("allDayChoices", &S::all_day_choices),
                            field("quiet", &S::quiet), field("shared", &S::shared), field("account", &S::account));
    }
};

/// The form's state for an edit, a copy or a new item. Takes the lock of the item list.
Result<FormState> item_to_form(Context& context, const FormRequest& request);

/// Refuses a label that the form no longer offers, as another device deleted it, its share ended or it stopped
/// taking new items while the form was open, so that an item never goes elsewhere without a word. An edit may
/// keep a shared label of any kind: it is the edited item's own, which only it is offered.
Result<void> check_label_offered(Context& context, core::LabelId label, bool edit);

} // namespace tavix::commands
