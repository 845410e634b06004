#include "base/json/read.h"

#include "base/json/value.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <algorithm>

namespace tavix::json {

namespace {

constexpr std::size_t longest_quotation = 40;

/// A string is never quoted here: it may be a secret, and these texts are logged.
std::string description(Node node)
{
    const auto& token = node.token();
    switch (node.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return fmt::format("boolean `{}`", token.truth);
    case Kind::Integer: return fmt::format("integer `{}`", token.integer);
    case Kind::Large: return fmt::format("integer `{}`", token.large);
    case Kind::Float: return fmt::format("floating point `{}`", token.fraction);
    case Kind::String: return "string";
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
    }
    std::unreachable();
}

Value value_of(Node node)
{
    const auto& token = node.token();
    switch (node.kind()) {
    case Kind::Null: return nullptr;
    case Kind::Bool: return token.truth;
    case Kind::Integer: return token.integer;
    case Kind::Large: return token.large;
    case Kind::Float: return token.fraction;
    case Kind::String: return node.text();
    case Kind::Array: {
        Array elements;
        elements.reserve(node.size());
        for (const auto element : node.elements())
            elements.push_back(value_of(element));
        return elements;
    }
    case Kind::Object: {
        std::vector<Member> members;
        members.reserve(node.size());
        for (const auto [key, value] : node.members())
            members.push_back({std::string(key), value_of(value)});
        return Object(std::move(members));
    }
    }
    std::unreachable();
}

/// A name is a string, or an object whose only key it is, with null.
std::optional<std::string_view> name_in(Node node)
{
    if (node.is(Kind::String))
        return node.text();
    if (node.is(Kind::Object) && node.size() == 1) {
        if (const auto only = *node.members().begin(); only.value.is(Kind::Null))
            return only.key;
    }
    return std::nullopt;
}

} // namespace

std::unexpected<Mismatch> mismatch(Node node, std::string text)
{
    return std::unexpected(Mismatch{std::move(text), node});
}

std::unexpected<Mismatch> invalid_type(Node node, std::string_view expected)
{
    return mismatch(node, fmt::format("invalid type: {}, expected {}", description(node), expected));
}

std::unexpected<Mismatch> invalid_value(Node node, std::string_view expected)
{
    return mismatch(node, fmt::format("invalid value: {}, expected {}", description(node), expected));
}

std::unexpected<Mismatch> invalid_length(Node node, std::string_view expected)
{
    return mismatch(node, fmt::format("invalid length {}, expected {}", node.size(), expected));
}

Status from_json(Node node, Value& value)
{
    value = value_of(node);
    return {};
}

Status from_json(Node node, Object& object)
{
    if (!node.is(Kind::Object))
        return invalid_type(node, "a map");
    object = std::move(*value_of(node).as_object());
    return {};
}

namespace detail {

std::expected<std::size_t, Mismatch> read_name(Node node, std::span<const std::string_view> names)
{
    const auto name = name_in(node);
    if (!name)
        return invalid_type(node, "a string or a map with a single key");
    if (const auto found = std::ranges::find(names, *name); found != names.end())
        return static_cast<std::size_t>(found - names.begin());
    return mismatch(node, fmt::format("unknown variant `{}`, expected one of `{}`",
                                      utf8::prefix(*name, longest_quotation), fmt::join(names, "`, `")));
}

std::unexpected<Mismatch> wrong_integer(Node node, bool is_signed, std::size_t bytes)
{
    const auto expected = fmt::format("{} {}-bit integer", is_signed ? "a signed" : "an unsigned", bytes * 8);
    return node.is(Kind::Integer) || node.is(Kind::Large) ? invalid_value(node, expected)
                                                          : invalid_type(node, expected);
}

std::unexpected<Mismatch> wrong_record(Node node, std::string_view name, std::size_t count)
{
    if (node.is(Kind::Array))
        return invalid_length(node, fmt::format("record {} with {} elements", name, count));
    return invalid_type(node, fmt::format("record {}", name));
}

std::unexpected<Mismatch> wrong_field(Node node, std::string_view fault, std::string_view key)
{
    return mismatch(node, fmt::format("{} field `{}`", fault, key));
}

Status read_double(Node node, double& number)
{
    if (node.kind() < Kind::Integer || node.kind() > Kind::Float)
        return invalid_type(node, "a number");
    number = value_of(node).as_double().value_or(0);
    return {};
}

Status require_array(Node node, std::size_t length)
{
    if (node.is(Kind::Array) && node.size() == length)
        return {};
    const auto expected = fmt::format("an array of length {}", length);
    return node.is(Kind::Array) ? invalid_length(node, expected) : invalid_type(node, expected);
}

} // namespace detail

} // namespace tavix::json
