#include "base/json.h"
#include "support/results.h"

#include <gmock/gmock.h>

#include <map>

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

TEST(JsonValue, TheLastOfARepeatedKeyStays)
{
    EXPECT_EQ(json::to_text(must(json::parse(R"({"b":1,"a":2,"b":3})"))), R"({"a":2,"b":3})");
}

} // namespace
} // namespace tavix
