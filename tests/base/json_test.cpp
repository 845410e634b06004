#include "base/json.h"
#include "base/json/read_parallel.h"
#include "support/results.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <set>

namespace tavix {
namespace {

using test::error_of;
using test::must;
using ::testing::HasSubstr;

enum class Size { Small, Large };

constexpr auto json_names(Size)
{
    return std::array{"Small", "Large"};
}

struct Parcel {
    std::string name;
    std::uint32_t count = 5;
    std::optional<std::string> note;
    Size size = Size::Small;
    std::vector<std::pair<int, Id<struct StopTag>>> stops;
    std::map<std::string, bool> marks;

    bool operator==(const Parcel&) const = default;

    static constexpr auto json_form()
    {
        return json::record("Parcel", json::required("Name", &Parcel::name), json::field("Count", &Parcel::count),
                            json::sparse("Note", &Parcel::note), json::sparse("Size", &Parcel::size),
                            json::sparse("Stops", &Parcel::stops), json::sparse("Marks", &Parcel::marks));
    }
};

TEST(JsonRecord, OneFormServesTextValueAndReading)
{
    const auto parcel = must(json::from_text<Parcel>(
        R"({"Stops":[[1,18446744073709551615]],"Other":{"a":[1]},"Size":{"Large":null},"Name":"n","Marks":{"x":true}})"));

    EXPECT_EQ(json::to_text(parcel),
              R"({"Name":"n","Count":5,"Size":"Large","Stops":[[1,18446744073709551615]],"Marks":{"x":true}})");
    EXPECT_EQ(json::to_text(json::to_value(parcel)),
              R"({"Count":5,"Marks":{"x":true},"Name":"n","Size":"Large","Stops":[[1,18446744073709551615]]})");
    EXPECT_EQ(must(json::from_value<Parcel>(json::to_value(parcel))), parcel);
    EXPECT_EQ(must(json::from_text<Parcel>(R"(["n",7,null])")), (Parcel{.name = "n", .count = 7}));
}

TEST(JsonRecord, SaysWhatIsWrongAndWhere)
{
    const std::pair<std::string, std::string> cases[] = {
        {"{}", "missing field `Name`"},
        {"[]", "invalid length 0, expected record Parcel with 6 elements"},
        {"7", "invalid type: integer `7`, expected record Parcel"},
        {R"({"Name":"a","Name":"b"})", "duplicate field `Name`"},
        {"{\"Name\":\"a\",\n \"Count\":-1}",
         "invalid value: integer `-1`, expected an unsigned 32-bit integer at line 2"},
        {R"({"Name":"a","Count":2.0})", "invalid type: floating point"},
        {R"({"Name":null})", "invalid type: null, expected a string"},
        {R"({"Name":"a","Size":"small"})", "unknown variant `small`, expected one of `Small`, `Large`"},
        {R"({"Name":"a","Stops":[[1]]})", "invalid length 1, expected an array of length 2"},
        {R"({"Name":"a"} x)", "at line 1 column 14"},
        {std::string("{\"Name\":\"a\"}\0x", 14), "Trailing characters"},
        {"{\"Name\":\"\xFF\"}", "Invalid UTF-8"},
        {R"({"Name":"\udc00"})", "surrogate"},
        {std::string(1'000'000, '['), "Nested too deeply"},
        {"[1e99999999999]", "line 1"},
        {"", "empty"},
    };
    for (const auto& [text, error] : cases)
        EXPECT_THAT(error_of(json::from_text<Parcel>(text)), HasSubstr(error)) << text.substr(0, 80);
}

TEST(JsonDocument, StopsAtTheMostValuesItMayHold)
{
    EXPECT_TRUE(json::Document::parse(R"([1,{"a":2}])", 5));
    EXPECT_THAT(error_of(json::Document::parse(R"([1,{"a":2}])", 4)), HasSubstr("Too many values at line 1 column 9"));
    EXPECT_THAT(error_of(json::Document::parse(std::string(1'000, '['), 500)), HasSubstr("Nested too deeply"));
}

TEST(JsonList, ReadsInParallelAsInOrder)
{
    // Long enough to be shared among threads; a bad element fails differently at each place it stands.
    const auto text_of = [](std::size_t length, const std::set<std::size_t>& bad) {
        std::string text = "[";
        for (std::size_t index = 0; index < length; ++index) {
            text += index == 0 ? "\n" : ",\n";
            text += bad.contains(index) ? fmt::format(R"({{"Count":{}}})", index)
                                        : fmt::format(R"({{"Name":"p{}","Count":{}}})", index, index);
        }
        return text + "]";
    };
    const std::pair<std::size_t, std::set<std::size_t>> cases[] = {
        {10'000, {}},
        {10'000, {9'999}},
        {10'000, {7'000, 2'500, 9'000}},
        {10'000, {0, 1}},
        {10'000, {4'999, 5'000}},
        {3, {}},
        {3, {2}},
        {0, {}},
    };
    for (const auto& [length, bad] : cases) {
        const auto text = text_of(length, bad);
        const auto in_order = json::from_text<std::vector<Parcel>>(text);
        const auto in_parallel = json::list_from_text_in_parallel<Parcel>(text);
        ASSERT_EQ(in_parallel.has_value(), bad.empty()) << length << " " << bad.size();
        if (bad.empty())
            EXPECT_EQ(*in_parallel, *in_order);
        else
            EXPECT_EQ(error_of(in_parallel), error_of(in_order));
    }
    EXPECT_EQ(error_of(json::list_from_text_in_parallel<Parcel>(R"({"Name":"a"})")),
              error_of(json::from_text<std::vector<Parcel>>(R"({"Name":"a"})")));
}

TEST(JsonText, TheFileStyleIsByteExact)
{
    const json::Value value = json::Object{{"b", json::Array{1, 2.0, json::Array{}}}, {"a", "é😀\n\x01\"/"}};

    EXPECT_EQ(json::to_text(value, json::Style::File), "\xEF\xBB\xBF{\r\n"
                                                       "  \"a\": \"é\\uD83D\\uDE00\\n\\u0001\\\"/\",\r\n"
                                                       "  \"b\": [\r\n    1,\r\n    2.0,\r\n    []\r\n  ]\r\n}");
    EXPECT_EQ(must(json::parse(json::to_text(value, json::Style::File).substr(3))), value);
}

TEST(JsonText, BrokenTextIsWrittenSoThatItReadsBack)
{
    EXPECT_EQ(must(json::parse(json::to_text(std::string("a\xC3")))), "a\uFFFD");
}

TEST(JsonText, EscapedToAsciiItReadsTheSame)
{
    const auto value = must(json::parse(R"({"when":"08:00 – 09:00","title":"Café ไทย 😀","a\u00e9":["\n"]})"));
    const auto escaped = json::ascii_escaped(json::to_text(value));
    EXPECT_TRUE(std::ranges::all_of(escaped, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }));
    EXPECT_EQ(must(json::parse(escaped)), value);
    EXPECT_EQ(json::ascii_escaped("[\"😀\"]"), R"(["\ud83d\ude00"])");

    // Text is looked at eight bytes at a time: a character beyond ASCII at either side of such a word.
    for (const std::size_t at : {0, 1, 7, 8, 9, 15, 16, 17}) {
        SCOPED_TRACE(at);
        const auto text = std::string(at, 'a') + "é" + std::string(at, 'b');
        EXPECT_EQ(json::bytes_beyond_ascii(text), 2U);
        EXPECT_EQ(json::ascii_escaped(text), std::string(at, 'a') + R"(\u00e9)" + std::string(at, 'b'));
    }
    EXPECT_EQ(json::bytes_beyond_ascii("08:00 – 09:00 and 10:00 – 11:00"), 6U);
    EXPECT_EQ(json::bytes_beyond_ascii("😀😀😀"), 12U);
}

TEST(JsonValue, TheLastOfARepeatedKeyStays)
{
    EXPECT_EQ(json::to_text(must(json::parse(R"({"b":1,"a":2,"b":3})"))), R"({"a":2,"b":3})");
}

} // namespace
} // namespace tavix
