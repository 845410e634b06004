#pragma once

#include "base/json/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::json {

/// Takes one JSON value, piece by piece.
class Writer {
public:
    virtual ~Writer() = default;

    virtual void null() = 0;
    virtual void boolean(bool truth) = 0;
    virtual void integer(std::int64_t number) = 0;
    virtual void unsigned_integer(std::uint64_t number) = 0;
    virtual void fraction(double number) = 0;
    virtual void string(std::string_view text) = 0;

    virtual void begin_array() = 0;
    virtual void end_array() = 0;

    virtual void begin_object() = 0;
    virtual void key(std::string_view name) = 0;
    virtual void end_object() = 0;

    /// A key that is known to need no escapes, as a record's are.
    virtual void plain_key(std::string_view name) { key(name); }

    /// A hint that about this many more bytes of text are coming.
    virtual void expect(std::size_t /*bytes*/) {}

    /// Lets the next element or closing bracket start a line of its own, so that a reader of lines can tell
    /// which elements changed since it last read the text.
    virtual void line_break() {}
};

enum class Style {
    Compact,
    Pretty, ///< Two blanks of indent and a line for each element.
    File,   ///< Pretty, after a byte-order mark, with CR LF, and characters beyond U+FFFF as two escapes.
};

/// Writes text that always reads back: bytes that are not UTF-8 become U+FFFD.
class TextWriter final : public Writer {
public:
    explicit TextWriter(Style style = Style::Compact);

    void null() override { raw("null"); }
    void boolean(bool truth) override;
    void integer(std::int64_t number) override;
    void unsigned_integer(std::uint64_t number) override;
    void fraction(double number) override;
    void string(std::string_view text) override;
    void begin_array() override { open('['); }
    void end_array() override { close(']'); }
    void begin_object() override { open('{'); }
    void key(std::string_view name) override;
    void end_object() override { close('}'); }
    void plain_key(std::string_view name) override;
    void expect(std::size_t bytes) override;
    void line_break() override;

    /// Puts in a value that is JSON text already.
    void raw(std::string_view json);

    bool is_compact() const { return m_style == Style::Compact; }

    /// Makes the next value the second or a later element of a list, for text that another writer continues.
    void continue_list() { m_after = After::Value; }

    /// Puts in elements of the open list that another writer made after `continue_list`, or from its start.
    void raw_elements(std::string_view json);

    std::string take();

private:
    /// What the next value has to be separated from.
    enum class After { Nothing, Bracket, Value };

    void separate();
    void open(char bracket);
    void close(char bracket);
    void new_line();
    void quote(std::string_view text);
    void put_special(std::string_view text, std::size_t& offset);
    void put(std::string_view bytes);
    void end_key();
    char* room_for(std::size_t count);
    void grow(std::size_t size);

    Style m_style;
    After m_after = After::Nothing;
    std::size_t m_depth = 0;
    std::string m_buffer; ///< Only its first m_size bytes count.
    std::size_t m_size = 0;
};

/// Builds a Value.
class ValueWriter final : public Writer {
public:
    void null() override { add(nullptr); }
    void boolean(bool truth) override { add(truth); }
    void integer(std::int64_t number) override { add(number); }
    void unsigned_integer(std::uint64_t number) override { add(number); }
    void fraction(double number) override { add(number); }
    void string(std::string_view text) override { add(text); }
    void begin_array() override { m_open.emplace_back(); }
    void end_array() override;
    void begin_object() override { m_open.emplace_back(); }
    void key(std::string_view name) override;
    void end_object() override;

    Value take() { return std::move(m_result); }

private:
    /// An open array has only elements; an open object has a member from its first key on.
    struct Container {
        Array elements;
        std::vector<Member> members;
    };

    void add(Value value);
    Container close();

    std::vector<Container> m_open;
    Value m_result;
};

/// How many bytes of the text belong to characters beyond ASCII.
std::size_t bytes_beyond_ascii(std::string_view text);

/// The same JSON text with each character beyond ASCII written as an escape.
std::string ascii_escaped(std::string_view text);

} // namespace tavix::json
