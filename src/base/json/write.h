/*
 * Turns C++ data into calls on a Writer, with the way to write each type chosen at compile time.
 * write() takes the first branch that fits the type and calls itself for whatever lies inside.
 * Records go through write_members() and write_field(), which follow the fields of the type's
 * form. A type can take over its own writing with a to_json(), as LinedList does.
 */
#pragma once

#include "base/json/form.h"
#include "base/json/shapes.h"
#include "base/json/writer.h"

#include <vector>

namespace tavix::json {

/// Hands the JSON form of `source` to the writer.
template <typename T>
void write(Writer& writer, const T& source);

/// Writes one key and its value into an open object.
template <typename T>
void write_member(Writer& writer, std::string_view key, const T& source)
{
    writer.key(key);
    write(writer, source);
}

namespace detail {

void write_value(Writer& writer, const Value& value);
void write_object(Writer& writer, const Object& object);

// An optional counts as default when it holds nothing, and anything with empty() when it is empty,
// even if the record's own default is not. Other members are compared with those of a
// default-constructed record, so one initialized to 5 is left out at 5, not at 0.
template <typename T, typename Owner, typename Member>
bool has_default(const T& record, Member Owner::* member)
{
    const auto& value = record.*member;
    if constexpr (shapes::is_optional<Member>) {
        return !value;
    } else if constexpr (requires { value.empty(); }) {
        return value.empty();
    } else {
        // Built once for each instantiation, so T needs a default constructor.
        static const T defaults{};
        return value == defaults.*member;
    }
}

template <typename T, typename Field>
void write_field(Writer& writer, const T& record, const Field& field)
{
    if constexpr (Field::presence == Presence::Sparse) {
        if (has_default(record, field.member))
            return;
    }
    // The key goes out without escaping, so a form's keys must not hold characters that need it.
    writer.plain_key(field.key);
    write(writer, record.*field.member);
}

} // namespace detail

/// Writes a record's members into an open object.
template <Record T>
void write_members(Writer& writer, const T& record)
{
    // The fold over the comma operator runs from left to right, so members are written in the
    // order in which the form hands over its fields.
    form_of<T>.with_fields([&](const auto&... fields) { (detail::write_field(writer, record, fields), ...); });
}

// The order of the branches matters. to_json() comes before the general shapes, or a LinedList
// would be written as any list; bool comes before the unsigned integers, which include it; text
// and maps come before lists, as they have begin() and end() too.
template <typename T>
void write(Writer& writer, const T& source)
{
    if constexpr (std::same_as<T, Value>) {
        detail::write_value(writer, source);
    } else if constexpr (std::same_as<T, Object>) {
        detail::write_object(writer, source);
    } else if constexpr (requires { to_json(writer, source); }) {
        to_json(writer, source);
    } else if constexpr (std::same_as<T, std::nullptr_t>) {
        writer.null();
    } else if constexpr (std::same_as<T, bool>) {
        writer.boolean(source);
    } else if constexpr (std::signed_integral<T>) {
        writer.integer(source);
    } else if constexpr (std::unsigned_integral<T>) {
        writer.unsigned_integer(source);
    } else if constexpr (std::floating_point<T>) {
        writer.fraction(source);
    } else if constexpr (std::convertible_to<const T&, std::string_view>) {
        writer.string(source);
    } else if constexpr (shapes::is_id<T>) {
        write(writer, source.value);
    } else if constexpr (Named<T>) {
        writer.string(name_of(source));
    } else if constexpr (Record<T>) {
        writer.begin_object();
        write_members(writer, source);
        writer.end_object();
    } else if constexpr (shapes::is_optional<T>) {
        // A sparse field that holds nothing never gets here, as write_field() has left it out with
        // its key.
        source ? write(writer, *source) : writer.null();
    } else if constexpr (shapes::is_pair<T>) {
        writer.begin_array();
        write(writer, source.first);
        write(writer, source.second);
        writer.end_array();
    } else if constexpr (shapes::Map<T>) {
        writer.begin_object();
        for (const auto& [key, value] : source)
            write_member(writer, std::string_view(key), value);
        writer.end_object();
    } else {
        // Depends on T, so it fails only when write() is used with a type that no branch fits.
        static_assert(shapes::List<T>, "this type needs a json_form(), json_names() or to_json()");
        writer.begin_array();
        for (const auto& element : source)
            write(writer, element);
        writer.end_array();
    }
}

/// A list that text puts a line for each element in, so that a reader of lines can take only the elements that
/// changed since it last read it.
template <typename T>
struct LinedList : std::vector<T> {
    using std::vector<T>::vector;
};

template <typename T>
void to_json(Writer& writer, const LinedList<T>& list)
{
    writer.begin_array();
    for (const auto& element : list) {
        // Comes before the comma that writing the element puts, so in compact text 1 and 2 give
        // the lines "[", "1", ",2" and "]". Appending an element thus leaves the lines of those
        // before it unchanged.
        writer.line_break();
        write(writer, element);
    }
    writer.line_break();
    writer.end_array();
}

} // namespace tavix::json
