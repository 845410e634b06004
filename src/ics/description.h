#pragma once

#include <string>

namespace tavix::ics {

/// Turns the HTML that calendar services put into descriptions into plain text, with bullets for
/// list items and link targets written out. A text without any known tag stays as it is.
std::string clean_description(std::string description);

/// Removes the framed block of dial-in details that invitations carry, but for its meeting link.
std::string strip_meeting_block(std::string description);

} // namespace tavix::ics
