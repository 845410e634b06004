#pragma once

#include "base/result.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::json {

class Value;

/// Large is an integer beyond the signed 64-bit range; Float is any number with a fraction or an exponent.
enum class Kind : std::uint8_t { Null, Bool, Integer, Large, Float, String, Array, Object };

/// One value of a document. What a container holds follows it directly, an object's as key, value, key...
struct Token {
    Kind kind;
    std::uint32_t size; ///< A string's bytes, an array's elements, an object's members.
    union {
        bool truth;
        std::int64_t integer;
        std::uint64_t large;
        double fraction;
        const char* text;
        std::size_t inside; ///< How many tokens a container holds, at all depths.
    };
};

/// A view of one value, valid while its Document lives.
class Node {
public:
    template <typename Entry>
    class Children;
    struct Member;

    explicit Node(const Token* token)
        : m_token(token)
    {}

    const Token& token() const { return *m_token; }
    Kind kind() const { return m_token->kind; }
    bool is(Kind wanted) const { return kind() == wanted; }
    std::size_t size() const { return m_token->size; }

    /// Each of these requires a node of its kind.
    std::string_view text() const { return {m_token->text, m_token->size}; }
    Children<Node> elements() const;
    Children<Member> members() const;

    /// The last member with this key; nothing when there is none or this is no object.
    std::optional<Node> find(std::string_view key) const;

    /// The token after this value and all that it holds.
    const Token* after() const { return m_token + 1 + (kind() >= Kind::Array ? m_token->inside : 0); }

private:
    const Token* m_token;
};

struct Node::Member {
    explicit Member(const Token* token)
        : key(Node(token).text())
        , value(token + 1)
    {}

    const Token* after() const { return value.after(); }

    std::string_view key;
    Node value;
};

template <typename Entry>
class Node::Children {
public:
    struct Iterator {
        const Token* token;

        Entry operator*() const { return Entry(token); }
        void operator++() { token = Entry(token).after(); }
        bool operator==(const Iterator&) const = default;
    };

    explicit Children(Node parent)
        : m_parent(parent)
    {}

    Iterator begin() const { return {&m_parent.token() + 1}; }
    Iterator end() const { return {m_parent.after()}; }

private:
    Node m_parent;
};

inline Node::Children<Node> Node::elements() const
{
    return Children<Node>(*this);
}

inline Node::Children<Node::Member> Node::members() const
{
    return Children<Member>(*this);
}

/// Why a value does not read as the type wanted of it.
struct Mismatch {
    std::string text;
    Node where;
};

using Status = std::expected<void, Mismatch>;

/// Parsed JSON as one flat list of tokens, which costs two allocations however large the text is.
class Document {
public:
    static constexpr std::size_t deepest_nesting = 128;

    /// Checks the encoding, the syntax and the nesting. The text must outlive the document. `most_values` bounds
    /// the memory that text from outside can take: each value costs a token, however short its text.
    static Result<Document> parse(std::string_view text,
                                  std::size_t most_values = std::numeric_limits<std::size_t>::max());

    /// The value must outlive the document.
    static Document view_of(const Value& value);

    Node root() const { return Node(m_tokens.data()); }

    /// The mismatch's text and, when the document came from text, its line and column.
    std::string describe(const Mismatch& mismatch) const;

private:
    std::string_view m_text;
    std::unique_ptr<char[]> m_unescaped; ///< A copy of the text that the strings were decoded in.
    std::vector<Token> m_tokens;
};

} // namespace tavix::json
