/*
 * Checks that a tracked tag goes to the maker server as one urlencoded POST form of three fields:
 * appid, tag and a device field. That device field joins name, model, "iOS", system version and
 * vendor identifier with '|' separators. Each part is escaped on its own, so a '|' inside the
 * device name is encoded while the joining ones stay raw.
 */
#include "src/qxtracker.h"

#include "platform/ui/app/Device.h"
#include "tests/zentrix_core/MakerServer/MakerServerFixture.h"

namespace qxtrackertests {

using QxTrackerTest = MakerServerTest;

TEST_F(QxTrackerTest, ATagIsPostedAsAFormWithEachDetailEscapedOnItsOwn)
{
    // The request goes to the fixture's server and is pointed back at the app's own once it has
    // arrived.
    qxtracker::sharedInstance().setServer(MakerServer(server->host()));
    ui::Device::current().setName("Bob|Ann's & = iPad");
    qxtracker::Track("opened&more");
    ASSERT_TRUE(waitForRequests(1));
    qxtracker::sharedInstance().setServer(MakerServer::fromAppInfo());

    ASSERT_FALSE(server->requests().empty());
    const Request request = server->requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/tracker.php");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("Content-Length"), std::to_string(request.body.size()));
    // The name's '|' becomes %7C, the apostrophe %27, spaces %20, '&' %26 and '=' %3D, while the
    // separator after it stays a plain '|'.
    EXPECT_NE(request.body.find("&device=Bob%7CAnn%27s%20%26%20%3D%20iPad|"), std::string::npos) << request.body;
    auto form = net::parseQuery(request.body);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->size(), 3u);
    EXPECT_EQ((*form)[0], (std::pair<std::string, std::string>{"appid", "14"}));
    EXPECT_EQ((*form)[1], (std::pair<std::string, std::string>{"tag", "opened&more"}));
    const ui::Device& device = ui::Device::current();
    EXPECT_EQ((*form)[2].second,
              "Bob|Ann's & = iPad|" + device.model() + "|iOS|" + device.systemVersion() + "|"
                  + device.identifierForVendor());
}

}
