#include "platform/services/FlickrResponse.h"

#include <gtest/gtest.h>

#include <string>

namespace flickrresponsetests {

namespace {

Result<plist::Dict> parse(const std::string& xml)
{
    return flickr::parseRestResponse(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
}

std::string idAt(const plist::Value& list, size_t index) { return list.arrayPtr()->at(index)["id"].stringOr("?"); }

}

// A name that repeats becomes a list in the document's order, however often it repeats; a name that occurs once
// stays a dictionary, and an attribute that shares its name with child elements comes first in their list.
TEST(FlickrResponseTests, RepeatedElementsBecomeOneListInDocumentOrder)
{
    std::string answer = "<rsp stat=\"ok\"><photos page=\"1\">";
    const size_t count = 20000;
    for (size_t i = 0; i < count; ++i)
        answer += "<photo id=\"" + std::to_string(i) + "\"/>";
    answer += "<total>3</total></photos><user id=\"u\" photo=\"attribute\"><photo id=\"child\"/></user></rsp>";
    auto read = parse(answer);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(flickr::stringAtKeyPath(*read, "stat"), "ok");
    const plist::Value photos = (*read)["photos"];
    ASSERT_TRUE(photos["photo"].isArray());
    ASSERT_EQ(photos["photo"].arrayPtr()->size(), count);
    EXPECT_EQ(idAt(photos["photo"], 0), "0");
    EXPECT_EQ(idAt(photos["photo"], 12345), "12345");
    EXPECT_EQ(idAt(photos["photo"], count - 1), std::to_string(count - 1));
    EXPECT_EQ(flickr::stringAtKeyPath(*read, "photos.total._text"), "3");
    EXPECT_EQ(flickr::stringAtKeyPath(*read, "photos.page"), "1");

    const plist::Value mixed = (*read)["user"]["photo"];
    ASSERT_TRUE(mixed.isArray());
    ASSERT_EQ(mixed.arrayPtr()->size(), 2u);
    EXPECT_EQ(mixed.arrayPtr()->at(0).stringOr(""), "attribute");
    EXPECT_EQ(idAt(mixed, 1), "child");
}

}
