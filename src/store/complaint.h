#pragma once

#include "base/result.h"

#include <optional>
#include <string>
#include <utility>

namespace tavix::store {

/// The last failure of something tried again, as each minute on a full disk: so that it is logged once while it
/// lasts.
class LastComplaint {
public:
    /// The failure's text, to log, when it differs from the last one noted; none after a success or for a repeat.
    std::optional<std::string> note(const Result<void>& outcome)
    {
        const auto last = std::exchange(m_last, outcome ? std::string() : outcome.error().text);
        if (m_last.empty() || m_last == last)
            return std::nullopt;
        return m_last;
    }

private:
    std::string m_last;
};

} // namespace tavix::store
