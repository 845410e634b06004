#pragma once

#include "quick/pattern.h"
#include "quick/quick.h"
#include "quick/state.h"

#include <vector>

namespace tavix::quick {

/// Now, as the rules read it.
struct Now {
    const Moment& moment;
    /// On the item's clock.
    DateTime clock = moment.clock();

    Date today() const { return Date(clock); }

    /// What the item's clock shows that many seconds later: over a change of clocks, an hour from
    /// 01:30 may read 03:30.
    DateTime later(std::int64_t seconds) const;
};

/// One thing that quick add understands: a pattern, and what its matches mean.
struct Rule {
    /// Reads a match into the state. False refuses it, which leaves its text to later rules or the title.
    using Handler = bool (*)(const Match& match, QuickState& state, const Now& now);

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
