#include "base/json/document.h"

#include "base/json/value.h"
#include "base/memory.h"
#include "base/utf8.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <limits>

namespace tavix::json {

namespace {

/// Real files hold about one token in this many bytes.
constexpr std::size_t bytes_per_token = 12;

/// Takes RapidJSON's events, whose names these methods must have.
// NOLINTBEGIN(readability-identifier-naming)
class TokenCollector {
public:
    TokenCollector(std::vector<Token>& tokens, std::size_t most)
        : m_tokens(tokens)
        , m_most(most)
    {}

    bool is_full() const { return m_tokens.size() == m_most; }

    bool Null() { return add({.kind = Kind::Null}); }
    bool Bool(bool truth) { return add({.kind = Kind::Bool, .truth = truth}); }
    bool Int(int number) { return Int64(number); }
    bool Uint(unsigned number) { return Int64(number); }
    bool Int64(std::int64_t number) { return add({.kind = Kind::Integer, .integer = number}); }
    bool Double(double number) { return add({.kind = Kind::Float, .fraction = number}); }
    static bool RawNumber(const char*, unsigned, bool) { return false; }

    bool Uint64(std::uint64_t number)
    {
        if (std::in_range<std::int64_t>(number))
            return Int64(static_cast<std::int64_t>(number));
        return add({.kind = Kind::Large, .large = number});
    }

    bool String(const char* text, unsigned size, bool = false)
    {
        return add({.kind = Kind::String, .size = size, .text = text});
    }

    bool Key(const char* text, unsigned size, bool = false) { return String(text, size); }
    bool StartObject() { return open(Kind::Object); }
    bool StartArray() { return open(Kind::Array); }
    bool EndObject(unsigned count) { return close(count); }
    bool EndArray(unsigned count) { return close(count); }

private:
    bool add(const Token& token)
    {
        if (is_full())
            return false;
        m_tokens.push_back(token);
        return true;
    }

    /// Refusing here also bounds the recursion of the parser and of every reader.
    bool open(Kind kind)
    {
        if (m_depth == m_open.size())
            return false;
        m_open[m_depth++] = m_tokens.size();
        return add({.kind = kind});
    }

    bool close(unsigned count)
    {
        const auto index = m_open[--m_depth];
        m_tokens[index].size = count;
        m_tokens[index].inside = m_tokens.size() - index - 1;
        return true;
    }

    std::vector<Token>& m_tokens;
    std::size_t m_most;
    std::array<std::size_t, Document::deepest_nesting> m_open{};
    std::size_t m_depth = 0;
};
// NOLINTEND(readability-identifier-naming)

void flatten(const Value& value, std::vector<Token>& tokens)
{
    const auto add_text = [&](std::string_view text) {
        tokens.push_back({.kind = Kind::String, .size = static_cast<std::uint32_t>(text.size()), .text = text.data()});
    };
    const auto add_container = [&](Kind kind, const auto& children, const auto& add_child) {
        const auto index = tokens.size();
        tokens.push_back({.kind = kind, .size = static_cast<std::uint32_t>(children.size())});
        std::ranges::for_each(children, add_child);
        tokens[index].inside = tokens.size() - index - 1;
    };

    if (const auto* text = value.as_string()) {
        add_text(*text);
    } else if (const auto* array = value.as_array()) {
        add_container(Kind::Array, *array, [&](const Value& element) { flatten(element, tokens); });
    } else if (const auto* object = value.as_object()) {
        add_container(Kind::Object, *object, [&](const Member& member) {
            add_text(member.key);
            flatten(member.value, tokens);
        });
    } else if (const auto truth = value.as_bool()) {
        tokens.push_back({.kind = Kind::Bool, .truth = *truth});
    } else if (const auto integer = value.as_int()) {
        tokens.push_back({.kind = Kind::Integer, .integer = *integer});
    } else if (const auto large = value.as_uint()) {
        tokens.push_back({.kind = Kind::Large, .large = *large});
    } else if (const auto fraction = value.as_double()) {
        tokens.push_back({.kind = Kind::Float, .fraction = *fraction});
    } else {
        tokens.push_back({.kind = Kind::Null});
    }
}

std::string with_position(std::string_view reason, std::string_view text, std::size_t offset)
{
    const auto before = text.substr(0, offset);
    const auto line_start = before.rfind('\n') + 1; // npos + 1 is 0
    return fmt::format("{} at line {} column {}", reason, std::ranges::count(before, '\n') + 1,
                       before.size() - line_start + 1);
}

std::string_view reason_of(rapidjson::ParseErrorCode code, const TokenCollector& collector)
{
    if (code == rapidjson::kParseErrorTermination)
        return collector.is_full() ? "Too many values" : "Nested too deeply";
    std::string_view reason = rapidjson::GetParseError_En(code);
    reason.remove_suffix(1); // its full stop
    return reason;
}

/// RapidJSON turns an escaped low surrogate that stands alone into bytes that are not UTF-8.
const Token* first_broken_string(std::string_view text, const std::vector<Token>& tokens)
{
    if (!text.contains("\\u"))
        return nullptr;
    const auto broken = std::ranges::find_if(
        tokens, [](const Token& token) { return token.kind == Kind::String && !utf8::is_valid(Node(&token).text()); });
    return broken == tokens.end() ? nullptr : &*broken;
}

} // namespace

std::optional<Node> Node::find(std::string_view key) const
{
    std::optional<Node> found;
    if (!is(Kind::Object))
        return found;
    for (const auto member : members()) {
        if (member.key == key)
            found = member.value;
    }
    return found;
}

Result<Document> Document::parse(std::string_view text, std::size_t most_values)
{
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        return fail("The text is too long");
    if (const auto fault = utf8::first_fault(text))
        return fail(with_position("Invalid UTF-8", text, *fault));

    Document document;
    document.m_text = text;
    document.m_unescaped = std::make_unique_for_overwrite<char[]>(text.size() + 1);
    memory::prefer_large_pages(document.m_unescaped.get(), text.size() + 1);
    document.m_unescaped[text.copy(document.m_unescaped.get(), text.size())] = '\0';
    document.m_tokens.reserve(std::min(text.size() / bytes_per_token + 1, most_values));
    memory::prefer_large_pages(document.m_tokens.data(), document.m_tokens.capacity() * sizeof(Token));

    TokenCollector collector(document.m_tokens, most_values);
    rapidjson::InsituStringStream stream(document.m_unescaped.get());
    const auto parsed = rapidjson::Reader().Parse<rapidjson::kParseInsituFlag>(stream, collector);
    if (parsed.IsError())
        return fail(with_position(reason_of(parsed.Code(), collector), text, parsed.Offset()));
    if (stream.Tell() != text.size()) // the parser takes a zero byte for the end
        return fail(with_position("Trailing characters", text, stream.Tell()));
    if (const auto* broken = first_broken_string(text, document.m_tokens))
        return fail(document.describe({"The surrogate pair in string is invalid", Node(broken)}));
    return document;
}

Document Document::view_of(const Value& value)
{
    Document document;
    flatten(value, document.m_tokens);
    return document;
}

std::string Document::describe(const Mismatch& mismatch) const
{
    if (!m_unescaped)
        return mismatch.text;

    // Only strings know where they stood; the nearest one is the value itself or its key.
    const auto* token = &mismatch.where.token();
    while (token != m_tokens.data() && token->kind != Kind::String)
        --token;
    const auto offset = token->kind == Kind::String ? token->text - m_unescaped.get() : 0;
    return with_position(mismatch.text, m_text, static_cast<std::size_t>(offset));
}

} // namespace tavix::json
