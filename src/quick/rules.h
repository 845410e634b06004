#pragma once

#include "quick/pattern.h"
#include "quick/state.h"

#include <vector>

namespace tavix::quick {

/// One thing that quick add understands: a pattern, and what its matches mean.
struct Rule {
    /// Reads a match into the state. False refuses it, which leaves its text to later rules or the title.
    using Handler = bool (*)(const Match& match, QuickState& state, DateTime now);

    Rule(std::string_view source, Handler handler)
        : pattern(source)
        , handle(handler)
    {}

    Pattern pattern;
    Handler handle;
};

/// "All day" and the repeats.
std::vector<Rule> repeat_rules();

/// Days, both relative ("in 3 days", "friday") and written out.
std::vector<Rule> date_rules();

/// Times of day and lengths.
std::vector<Rule> time_rules();

} // namespace tavix::quick
