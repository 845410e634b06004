#pragma once

/// JSON in and out. A record says its stored form once, and reading and writing both follow from it:
///
///     struct Again {
///         std::uint32_t every = 5;
///         std::optional<std::string> note;
///
///         static constexpr auto json_form()
///         {
///             return json::record("Again", json::field("Every", &Again::every),
///                                          json::sparse("Note", &Again::note));
///         }
///     };
///
/// An enum lists its names in the order of its values, in its own namespace:
///
///     constexpr auto json_names(Weekend) { return std::array{"Keep", "Before", "After"}; }
///
/// Any other type brings two functions, also in its own namespace:
///
///     json::Status from_json(json::Node, Alerts&);
///     void to_json(json::Writer&, const Alerts&);
///
/// Built in are bool, numbers, Id, strings, optional (null), vector, set, array, pair, maps with text keys
/// and json::Value. Headers that only declare a form include the lighter "base/json/form.h".

#include "base/json/document.h"
#include "base/json/form.h"
#include "base/json/read.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "base/json/writer.h"
#include "base/result.h"

namespace tavix::json {

/// Reads a T from a value of a parsed document.
template <typename T>
Result<T> from_node(const Document& document, Node node)
{
    T result{};
    if (const auto status = read(node, result); !status)
        return fail(document.describe(status.error()));
    return result;
}

/// Reads a T from JSON text. An error ends with its line and column.
template <typename T>
Result<T> from_text(std::string_view text, std::size_t most_values = std::numeric_limits<std::size_t>::max())
{
    const auto document = TRY(Document::parse(text, most_values));
    return from_node<T>(document, document.root());
}

template <typename T>
Result<T> from_value(const Value& value)
{
    const auto document = Document::view_of(value);
    return from_node<T>(document, document.root());
}

inline Result<Value> parse(std::string_view text)
{
    return from_text<Value>(text);
}

/// JSON text in which a record's keys keep their declared order.
template <typename T>
std::string to_text(const T& source, Style style = Style::Compact)
{
    TextWriter writer(style);
    write(writer, source);
    return writer.take();
}

/// The value form, in which keys are in ascending byte order.
template <typename T>
Value to_value(const T& source)
{
    ValueWriter writer;
    write(writer, source);
    return writer.take();
}

} // namespace tavix::json
