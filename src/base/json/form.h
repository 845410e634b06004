#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

/// How records and enums declare their JSON form; "base/json.h" shows examples.
namespace tavix::json {

enum class Presence { Usual, Required, Sparse };

template <Presence P, typename Owner, typename Member>
struct Field {
    static constexpr Presence presence = P;

    std::string_view key;
    Member Owner::* member;
};

/// Always written (an empty optional as null). When the key is missing the member keeps its default.
template <typename Owner, typename Member>
constexpr auto field(std::string_view key, Member Owner::* member)
{
    return Field<Presence::Usual, Owner, Member>{key, member};
}

/// Always written. A missing key fails the read.
template <typename Owner, typename Member>
constexpr auto required(std::string_view key, Member Owner::* member)
{
    return Field<Presence::Required, Owner, Member>{key, member};
}

/// Left out while the member has its default (an optional that is unset, a text or list that is empty).
template <typename Owner, typename Member>
constexpr auto sparse(std::string_view key, Member Owner::* member)
{
    return Field<Presence::Sparse, Owner, Member>{key, member};
}

template <std::size_t Count, typename Visit>
struct Form {
    static constexpr std::size_t count = Count;

    std::string_view name;
    std::array<std::string_view, Count> keys;
    Visit with_fields; ///< Calls its argument with all the fields. A tuple of fifty compiles far slower.
    std::size_t shortest_array = 0;

    /// The same form, whose array shape must hold at least this many values.
    constexpr Form with_shortest_array(std::size_t length) const { return {name, keys, with_fields, length}; }
};

/// A record is written as an object. It is read from an object (other keys are skipped, a key given
/// twice is an error) or from an array of its values in this order.
template <typename... Fields>
constexpr auto record(std::string_view name, Fields... fields)
{
    const auto with_fields = [=](auto&& visit) { return visit(fields...); };
    return Form<sizeof...(Fields), decltype(with_fields)>{name, {fields.key...}, with_fields};
}

/// A record that is read only from an object. An array of its first values could be something else: read as a
/// change, `["id", 1]` would be a deletion.
template <typename... Fields>
constexpr auto object_record(std::string_view name, Fields... fields)
{
    return record(name, fields...).with_shortest_array(sizeof...(Fields) + 1);
}

template <typename T>
concept Record = requires { T::json_form(); };

template <typename T>
concept Named = std::is_enum_v<T> && requires(T value) { json_names(value); };

template <Record T>
inline constexpr auto form_of = T::json_form();

template <Named Enum>
inline constexpr auto names_of = [] {
    constexpr auto given = json_names(Enum{});
    std::array<std::string_view, given.size()> names;
    for (std::size_t index = 0; index < names.size(); ++index)
        names[index] = given[index];
    return names;
}();

template <Named Enum>
constexpr std::string_view name_of(Enum value)
{
    return names_of<Enum>[static_cast<std::size_t>(value)];
}

/// The value with exactly this name.
template <Named Enum>
constexpr std::optional<Enum> from_name(std::string_view name)
{
    for (std::size_t index = 0; index < names_of<Enum>.size(); ++index) {
        if (names_of<Enum>[index] == name)
            return static_cast<Enum>(index);
    }
    return std::nullopt;
}

} // namespace tavix::json
