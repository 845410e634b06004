#pragma once

#include "base/json/document.h"
#include "base/json/form.h"
#include "base/json/shapes.h"

#include <bitset>
#include <span>

namespace tavix::json {

class Object;

/// The failures of a read, also for a type's own from_json().
std::unexpected<Mismatch> mismatch(Node node, std::string text);
std::unexpected<Mismatch> invalid_type(Node node, std::string_view expected);
std::unexpected<Mismatch> invalid_value(Node node, std::string_view expected);
std::unexpected<Mismatch> invalid_length(Node node, std::string_view expected);

Status from_json(Node node, Value& value);
Status from_json(Node node, Object& object);

/// Reads a node into `target`, which must hold its default. After a failure it is half filled.
template <typename T>
Status read(Node node, T& target);

namespace detail {

std::expected<std::size_t, Mismatch> read_name(Node node, std::span<const std::string_view> names);
std::unexpected<Mismatch> wrong_integer(Node node, bool is_signed, std::size_t bytes);
std::unexpected<Mismatch> wrong_record(Node node, std::string_view name, std::size_t count);
std::unexpected<Mismatch> wrong_field(Node node, std::string_view fault, std::string_view key);
Status read_double(Node node, double& number);
Status require_array(Node node, std::size_t length);

/// The index of a key, or the number of keys. Members mostly come in order, so the search begins at `from`.
inline std::size_t find_key(std::span<const std::string_view> keys, std::string_view key, std::size_t from)
{
    for (std::size_t step = 0; step < keys.size(); ++step, ++from) {
        if (from >= keys.size())
            from = 0;
        if (keys[from].size() == key.size() && keys[from].starts_with(key[0]) && keys[from] == key)
            return from;
    }
    return keys.size();
}

template <std::integral Number>
Status read_integer(Node node, Number& number)
{
    const auto& token = node.token();
    if (node.is(Kind::Integer) && std::in_range<Number>(token.integer))
        number = static_cast<Number>(token.integer);
    else if (node.is(Kind::Large) && std::in_range<Number>(token.large))
        number = static_cast<Number>(token.large);
    else
        return wrong_integer(node, std::is_signed_v<Number>, sizeof(Number));
    return {};
}

template <Record T>
Status read_field(std::size_t index, Node node, T& record)
{
    return form_of<T>.with_fields([&](const auto&... fields) {
        Status status;
        std::size_t current = 0;
        (void)((current++ == index && (status = read(node, record.*fields.member), true)) || ...);
        return status;
    });
}

template <Record T>
Status read_record(Node node, T& record)
{
    constexpr auto& form = form_of<T>;
    static constexpr auto is_required = form.with_fields([](const auto&... fields) {
        return std::array<bool, sizeof...(fields)>{(fields.presence == Presence::Required)...};
    });
    constexpr bool requires_any = is_required != std::array<bool, form.count>{};

    std::bitset<form.count> seen;
    std::size_t index = 0;
    if (node.is(Kind::Object)) {
        for (const auto [key, value] : node.members()) {
            index = find_key(form.keys, key, index);
            if (index == form.count)
                continue;
            if (seen[index])
                return wrong_field(value, "duplicate", key);
            seen[index] = true;
            TRY(read_field(index++, value, record));
        }
    } else if (node.is(Kind::Array) && node.size() >= form.shortest_array && node.size() <= form.count) {
        for (const auto element : node.elements()) {
            seen[index] = true;
            TRY(read_field(index++, element, record));
        }
    } else {
        return wrong_record(node, form.name, form.count);
    }

    for (index = 0; requires_any && index < form.count; ++index) {
        if (is_required[index] && !seen[index]) {
            return node.is(Kind::Object) ? wrong_field(node, "missing", form.keys[index])
                                         : wrong_record(node, form.name, form.count);
        }
    }
    return {};
}

template <shapes::Map T>
Status read_map(Node node, T& map)
{
    if (!node.is(Kind::Object))
        return invalid_type(node, "a map");
    map.clear();
    for (const auto [key, value] : node.members()) {
        typename T::mapped_type mapped{};
        TRY(read(value, mapped));
        map.insert_or_assign(typename T::key_type(std::string(key)), std::move(mapped));
    }
    return {};
}

template <shapes::List T>
Status read_list(Node node, T& list)
{
    if (!node.is(Kind::Array))
        return invalid_type(node, "a sequence");
    list.clear();
    if constexpr (requires { list.reserve(0); })
        list.reserve(node.size());
    for (const auto element : node.elements()) {
        if constexpr (requires { &list.emplace_back(); }) {
            TRY(read(element, list.emplace_back()));
        } else {
            typename T::value_type value{};
            TRY(read(element, value));
            list.insert(list.end(), std::move(value));
        }
    }
    return {};
}

} // namespace detail

template <typename T>
Status read(Node node, T& target)
{
    if constexpr (requires { from_json(node, target); }) {
        return from_json(node, target);
    } else if constexpr (std::same_as<T, bool>) {
        if (!node.is(Kind::Bool))
            return invalid_type(node, "a boolean");
        target = node.token().truth;
    } else if constexpr (std::integral<T>) {
        return detail::read_integer(node, target);
    } else if constexpr (std::same_as<T, double>) {
        return detail::read_double(node, target);
    } else if constexpr (std::same_as<T, std::string>) {
        if (!node.is(Kind::String))
            return invalid_type(node, "a string");
        target = node.text();
    } else if constexpr (shapes::is_id<T>) {
        return read(node, target.value);
    } else if constexpr (Named<T>) {
        target = static_cast<T>(TRY(detail::read_name(node, names_of<T>)));
    } else if constexpr (Record<T>) {
        return detail::read_record(node, target);
    } else if constexpr (shapes::is_optional<T>) {
        if (!node.is(Kind::Null))
            return read(node, target.emplace());
        target.reset();
    } else if constexpr (shapes::is_pair<T>) {
        TRY(detail::require_array(node, 2));
        const auto first = *node.elements().begin();
        TRY(read(first, target.first));
        return read(Node(first.after()), target.second);
    } else if constexpr (shapes::is_fixed_array<T>) {
        TRY(detail::require_array(node, target.size()));
        for (auto next = target.begin(); const auto element : node.elements())
            TRY(read(element, *next++));
    } else if constexpr (shapes::Map<T>) {
        return detail::read_map(node, target);
    } else {
        static_assert(shapes::List<T>, "this type needs a json_form(), json_names() or from_json()");
        return detail::read_list(node, target);
    }
    return {};
}

} // namespace tavix::json
