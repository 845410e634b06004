/*
 * Holds a JSON value of any kind in memory, with objects as vectors of members sorted by key.
 * Lookups and insertions in an object share one binary search, and they work only while the order
 * holds and no key occurs twice, which the constructor and the insertion see to. Reading something
 * that isn't there gives a reference to one shared null, so lookups can be chained without a test
 * at each step.
 */
#include "base/json/value.h"

#include <algorithm>

namespace tavix::json {

namespace {

// Built at first use and kept until the program ends, so a reference to it outlives any object it
// was asked of.
const Value& null_value()
{
    static const Value null;
    return null;
}

// The first member whose key is not less than `key`. That may be the end or a member with a
// greater key, so callers compare the key before they use the place.
auto place_of(auto& members, std::string_view key)
{
    return std::ranges::lower_bound(members, key, {},
                                    [](const Member& member) -> std::string_view { return member.key; });
}

} // namespace

Object::Object() = default;

Object::Object(std::initializer_list<Member> members)
    : Object(std::vector(members))
{}

Object::Object(std::vector<Member> members)
    : m_members(std::move(members))
{
    // Looks for a neighbour pair that is not strictly ascending. When there is none, the keys are
    // already sorted and distinct, and the sort is skipped.
    if (std::ranges::adjacent_find(m_members, std::ranges::greater_equal{}, &Member::key) == m_members.end())
        return;
    std::ranges::reverse(m_members); // so that the last of equal keys comes first
    // Has to be stable to keep the reversed order among equal keys, since unique() keeps the first
    // of them. For a:1, b:2, a:3 the reversal gives a:3, b:2, a:1, the sort a:3, a:1, b:2, and
    // what stays is a:3, b:2.
    std::ranges::stable_sort(m_members, {}, &Member::key);
    const auto repeats = std::ranges::unique(m_members, {}, &Member::key);
    m_members.erase(repeats.begin(), repeats.end());
}

const Value* Object::find(std::string_view key) const
{
    const auto place = place_of(m_members, key);
    return place != m_members.end() && place->key == key ? &place->value : nullptr;
}

Value* Object::find(std::string_view key)
{
    return const_cast<Value*>(std::as_const(*this).find(key));
}

// Inserting at the place found keeps the order, but moves the members behind it and may
// reallocate, so references and pointers to values got earlier don't survive a new key.
Value& Object::operator[](std::string_view key)
{
    auto place = place_of(m_members, key);
    if (place == m_members.end() || place->key != key)
        place = m_members.insert(place, {std::string(key), {}});
    return place->value;
}

const Value& Object::get(std::string_view key) const
{
    const auto* value = find(key);
    return value ? *value : null_value();
}

bool Object::erase(std::string_view key)
{
    const auto place = place_of(m_members, key);
    if (place == m_members.end() || place->key != key)
        return false;
    m_members.erase(place);
    return true;
}

std::size_t Object::size() const
{
    return m_members.size();
}

bool Object::empty() const
{
    return m_members.empty();
}

// Gives const members, because a key changed in place could break the order that the searches rely
// on.
const Member* Object::begin() const
{
    return m_members.data();
}

const Member* Object::end() const
{
    return m_members.data() + m_members.size();
}

// Since both sides are sorted, objects built from the same members in a different order are equal.
bool Object::operator==(const Object& other) const
{
    return m_members == other.m_members;
}

Value::Value() = default;
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

Value::Value(std::nullptr_t) {}

Value::Value(double number)
    : m_data(number)
{}

Value::Value(const char* text)
    : m_data(std::string(text))
{}

Value::Value(std::string_view text)
    : m_data(std::string(text))
{}

Value::Value(std::string text)
    : m_data(std::move(text))
{}

Value::Value(Array elements)
    : m_data(std::move(elements))
{}

Value::Value(Object members)
    : m_data(std::move(members))
{}

std::optional<bool> Value::as_bool() const
{
    const auto* truth = std::get_if<bool>(&m_data);
    return truth ? std::optional(*truth) : std::nullopt;
}

std::optional<std::int64_t> Value::as_int() const
{
    const auto* number = std::get_if<std::int64_t>(&m_data);
    return number ? std::optional(*number) : std::nullopt;
}

// Numbers up to the greatest signed one are stored as signed, so that alternative is tried first:
// 5 is found there, 9223372036854775808 in the unsigned one, and -1 gives nothing.
std::optional<std::uint64_t> Value::as_uint() const
{
    if (const auto number = as_int(); number && *number >= 0)
        return static_cast<std::uint64_t>(*number);
    const auto* large = std::get_if<std::uint64_t>(&m_data);
    return large ? std::optional(*large) : std::nullopt;
}

// Answers for integers as well as fractions. Integers beyond 2^53 may be rounded, as a double
// can't hold each of them.
std::optional<double> Value::as_double() const
{
    if (const auto number = as_int())
        return static_cast<double>(*number);
    if (const auto number = as_uint())
        return static_cast<double>(*number);
    const auto* number = std::get_if<double>(&m_data);
    return number ? std::optional(*number) : std::nullopt;
}

const std::string* Value::as_string() const
{
    return std::get_if<std::string>(&m_data);
}

const Array* Value::as_array() const
{
    return std::get_if<Array>(&m_data);
}

Array* Value::as_array()
{
    return std::get_if<Array>(&m_data);
}

const Object* Value::as_object() const
{
    return std::get_if<Object>(&m_data);
}

Object* Value::as_object()
{
    return std::get_if<Object>(&m_data);
}

const Value& Value::operator[](std::string_view key) const
{
    const auto* object = as_object();
    return object ? object->get(key) : null_value();
}

const Value& Value::at(std::size_t index) const
{
    const auto* array = as_array();
    return array && index < array->size() ? (*array)[index] : null_value();
}

// The view points into this value's own string, so it must not be used after the value is changed
// or destroyed.
std::string_view Value::text() const
{
    const auto* string = as_string();
    return string ? *string : std::string_view();
}

bool Value::operator==(const Value& other) const
{
    return m_data == other.m_data;
}

} // namespace tavix::json
