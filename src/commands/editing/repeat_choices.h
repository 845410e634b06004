#pragma once

#include "base/civil_time.h"
#include "base/json/form.h"
#include "core/repeat.h"

#include <optional>
#include <string>
#include <vector>

/// The menus of the form's editor for monthly and yearly day rules, in the user's language.
namespace tavix::commands {

/// One entry of such a menu. Picking it replaces the rule by `nth`; none means "by date".
struct RepeatChoice {
    std::string label;
    std::optional<core::NthDay> nth;
    std::string name; ///< The whole words, by which a screen reader reads it, where the label shortens them.

    static constexpr auto json_form()
    {
        return json::record("RepeatChoice", json::field("label", &RepeatChoice::label),
                            json::field("nth", &RepeatChoice::nth), json::sparse("name", &RepeatChoice::name));
    }
};

using RepeatChoices = std::vector<RepeatChoice>;

/// `by_date`, then `rule` as the first to the fifth and as the last.
RepeatChoices which_choices(RepeatChoice by_date, core::NthDay rule);

/// `rule` counting each weekday, days and working days. A shifted rule still lands on its weekday.
RepeatChoices kind_choices(const core::NthDay& rule);

/// `rule` shifted to each weekday before and after its day, and not shifted.
RepeatChoices shift_choices(core::NthDay rule);

RepeatChoices month_choices(core::NthDay rule);

/// The captions of those menus: "2nd", "Tuesday", "Monday after", "of March".
std::string which_text(const core::NthDay& rule);
std::string kind_text(const core::NthDay& rule);
std::string shift_text(const core::NthDay& rule);
std::string month_text(const core::NthDay& rule);

/// The menus of one further day rule.
struct AlsoChoices {
    bool by_date = false;
    std::string which_text;
    std::string kind_text;
    std::string month_text;
    RepeatChoices which;
    RepeatChoices kinds;
    RepeatChoices months;

    static constexpr auto json_form()
    {
        using json::field;
        using A = AlsoChoices;
        return json::record("AlsoChoices", field("byDate", &A::by_date), field("whichText", &A::which_text),
                            field("kindText", &A::kind_text), field("monthText", &A::month_text),
                            field("which", &A::which), field("kinds", &A::kinds), field("months", &A::months));
    }
};

/// `first` is the series' first date.
AlsoChoices also_choices(const core::NthDay& rule, Date first, core::Repeat repeat);

} // namespace tavix::commands
