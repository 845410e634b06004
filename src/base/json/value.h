#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavix::json {

class Value;
struct Member;

using Array = std::vector<Value>;

/// Keys with their values. Each key occurs once, and they are kept in ascending byte order.
class Object {
public:
    Object();
    Object(std::initializer_list<Member> members);

    /// Of members with the same key, the last one stays.
    explicit Object(std::vector<Member> members);

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    /// The key's value, added as null when it is missing.
    Value& operator[](std::string_view key);

    /// The key's value, or null when it is missing.
    const Value& get(std::string_view key) const;

    bool erase(std::string_view key);

    std::size_t size() const;
    bool empty() const;
    const Member* begin() const;
    const Member* end() const;

    bool operator==(const Object& other) const;

private:
    std::vector<Member> m_members;
};

/// Any JSON value, for data whose shape is not known in advance. A known shape is a record instead.
class Value {
public:
    Value();
    Value(std::nullptr_t);
    Value(double number);
    Value(const char* text);
    Value(std::string_view text);
    Value(std::string text);
    Value(Array elements);
    Value(Object members);

    template <std::integral Number>
    Value(Number number);

    // Out of line, so that every file that holds a Value need not compile the variant's.
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    bool is_null() const { return m_data.index() == 0; }

    /// Each gives nothing when the value is of another kind or does not fit.
    std::optional<bool> as_bool() const;
    std::optional<std::int64_t> as_int() const;
    std::optional<std::uint64_t> as_uint() const;
    std::optional<double> as_double() const;
    const std::string* as_string() const;
    const Array* as_array() const;
    Array* as_array();
    const Object* as_object() const;
    Object* as_object();

    /// A member of an object or an element of an array; null when there is no such thing.
    const Value& operator[](std::string_view key) const;
    const Value& at(std::size_t index) const;

    /// The text of a string; empty for any other kind.
    std::string_view text() const;

    bool operator==(const Value& other) const;

private:
    /// The unsigned alternative holds only what the signed one cannot, so equal numbers compare equal.
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object> m_data;
};

struct Member {
    std::string key;
    Value value;

    bool operator==(const Member&) const = default;
};

// Down here, since assigning to the variant needs Member to be complete.
template <std::integral Number>
Value::Value(Number number)
{
    if constexpr (std::same_as<Number, bool>)
        m_data = number;
    else if (std::in_range<std::int64_t>(number))
        m_data = static_cast<std::int64_t>(number);
    else
        m_data = static_cast<std::uint64_t>(number);
}

} // namespace tavix::json
