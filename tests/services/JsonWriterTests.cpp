/*
 * Checks that json::write renders property list values as compact JSON and that values JSON cannot
 * carry fail with an error naming their path.
 */
#include "platform/services/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jsonwritertests {

TEST(JsonWriter, WritesPropertyListValuesAsJson)
{
    struct Case {
        plist::Value value;
        const char* json;
    };
    for (const Case& c : std::initializer_list<Case>{
             {plist::Value(true), "true"},
             {plist::Value(-42), "-42"},
             {plist::Value(0.5), "0.5"},
             {plist::Value("tab\there \"q\" \\ \x01"), R"("tab\there \"q\" \\ \u0001")"},
             {plist::Value("Grüße"), "\"Grüße\""},
             {plist::Value(plist::Array{1, "a"}), R"([1,"a"])"},
             {plist::Value(plist::Dict{{"b", 2}, {"a", plist::Dict{}}}), R"({"a":{},"b":2})"}}) {
        auto json = json::write(c.value);
        ASSERT_TRUE(json);
        EXPECT_EQ(*json, c.json);
    }
}

TEST(JsonWriter, ValuesJsonCannotCarryAreErrorsNamingWhere)
{
    // NaN, binary data and a string holding the invalid UTF-8 byte 0xFF each fail, and each
    // message names "$.k", the key path of the bad value.
    for (const plist::Value& bad :
         {plist::Value(plist::Dict{{"k", std::nan("")}}), plist::Value(plist::Dict{{"k", plist::Data{1}}}),
          plist::Value(plist::Dict{{"k", std::string("\xff")}})}) {
        auto json = json::write(bad);
        ASSERT_FALSE(json);
        EXPECT_NE(json.error().message.find("$.k"), std::string::npos) << json.error().message;
    }
}

}
