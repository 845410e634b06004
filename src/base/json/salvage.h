#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavix::json {

/// What a damaged list or object still holds whole, as the text of a list or an object again: each of its elements
/// or members that reads on its own, in order, and of one that doesn't and is itself a list of records (objects) or
/// an object of records or lists by their keys, the records that it holds whole. Another value that doesn't read, a
/// list or an object of plain values too, is left out whole, so that neither a record nor a value is ever taken in
/// part.
///
/// A text cut short keeps what came before the cut; a stray byte, a bad letter or a run of zeros costs only the
/// values that it falls into. Since no string holds a line break, each line starts outside one, and a line at the
/// indentation of the container's elements that begins a value begins the next element, whatever the damage before
/// it did to the brackets. Nothing when the text is no list or object, or holds nothing whole.
std::optional<std::string> salvage(std::string_view text);

} // namespace tavix::json
