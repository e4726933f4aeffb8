#include "src/Classes/Capture/OutsideRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace outsiderequeststests {

namespace {

// The capture screen as the requests see it: whether it shows and runs, which camera is in use, whether a run is
// under way; what is carried out is recorded, a switch running until the test ends it.
struct Screen {
    bool shows = false;
    bool runs = true;
    bool back = true;
    bool switching = false;
    bool run = false;
    bool recording = false;   // a Turbo recording is under way, counting down or recording
    bool records = false;     // it records
    std::vector<std::string> done;

    OutsideRequests::Host host()
    {
        return {
            .cameraShows = [this] { return shows; },
            .cameraRuns = [this] { return runs; },
            .backCameraInUse = [this] { return back; },
            .switchUnderWay = [this] { return switching; },
            .runUnderWay = [this] { return run; },
            .recordingUnderWay = [this] { return recording; },
            .recording = [this] { return records; },
            .photosInFlight = [] { return false; },
            .photosShown = [] { return false; },
            .settingsShown = [] { return false; },
            .startRun =
                [this] {
                    done.push_back("run");
                    run = true;
                },
            .switchCamera =
                [this] {
                    done.push_back("switch");
                    switching = true;
                },
            .setUpFor48MP = [this] { done.push_back("48MP"); },
            .openReview = [this] { done.push_back("review"); },
            .openSettings = [this] { done.push_back("settings"); },
        };
    }

    // Each switch started ends on the other camera, and the next moment comes.
    void letSwitchesEnd(OutsideRequests& requests)
    {
        while (switching) {
            switching = false;
            back = !back;
            requests.carryOutWhatIsDue();
        }
    }
};

}

// Camera requests met while the camera does not show (another screen or an alert over it, the application away):
// each Front Camera shortcut switches once more however close together they come, and the camera of a side asked for
// again (the return to the default camera after each trip away) is one camera, not a switch each time.
TEST(OutsideRequestsTest, HeldCameraRequestsEndOnTheCameraTheyAskFor)
{
    struct Case {
        const char* what;
        std::vector<std::string> asked;   // "switch", "back", "front", in order
        bool startsAtTheBack;
        bool endsAtTheBack;
        size_t switches;
    };
    for (const Case& c : {
             Case{"two shortcuts held together", {"switch", "switch"}, true, true, 2},
             Case{"three shortcuts held together", {"switch", "switch", "switch"}, true, false, 3},
             Case{"the return after two trips", {"front", "front"}, true, false, 1},
             Case{"the return after three trips", {"front", "front", "front"}, true, false, 1},
             Case{"the return to the camera in use", {"back", "back"}, true, true, 0},
             Case{"a shortcut after the return", {"front", "switch"}, true, true, 2},
             Case{"the return after a shortcut", {"switch", "front"}, true, false, 1},
             Case{"the return to the back camera after a shortcut", {"switch", "back"}, false, true, 1},
         }) {
        SCOPED_TRACE(c.what);
        Screen screen;
        screen.back = c.startsAtTheBack;
        OutsideRequests requests(screen.host());
        for (const std::string& asked : c.asked) {
            if (asked == "switch")
                requests.askForCameraSwitch();
            else
                requests.askForCamera(asked == "back");
        }
        EXPECT_TRUE(screen.done.empty()) << "carried out under what covers the camera";
        screen.shows = true;
        requests.carryOutWhatIsDue();
        screen.letSwitchesEnd(requests);
        EXPECT_EQ(screen.back, c.endsAtTheBack);
        EXPECT_EQ(screen.done.size(), c.switches);
        EXPECT_FALSE(requests.anythingAsked());
    }
}

// A run asked for while a run is under way is that run, even where it cannot be carried out at once (an alert or a
// screen over the camera): nothing starts once the camera shows again after that run has ended. So is a run begun
// after the request, before the camera showed (the shutter, the lock screen's start at activation): nothing starts
// over it as the camera comes up. A run asked for with none under way starts then, once.
TEST(OutsideRequestsTest, ARunAskedDuringARunIsThatRunWhereverTheCameraIs)
{
    enum class When { Before, AfterTheRequest, Never };
    for (const When begun : {When::Before, When::AfterTheRequest, When::Never}) {
        SCOPED_TRACE(begun == When::Before      ? "during a run"
                         : begun == When::Never ? "with no run"
                                                : "a run begun after");
        Screen screen;
        screen.run = begun == When::Before;
        OutsideRequests requests(screen.host());
        requests.askForRun();
        if (begun == When::AfterTheRequest) {
            screen.run = true;
            screen.shows = true;
            requests.carryOutWhatIsDue();
        }
        screen.run = false;   // the run has ended (under what covers the camera)
        screen.shows = true;
        requests.carryOutWhatIsDue();
        requests.carryOutWhatIsDue();
        EXPECT_EQ(screen.done, begun == When::Never ? std::vector<std::string>{"run"} : std::vector<std::string>{});
        EXPECT_FALSE(requests.anythingAsked());
    }
}

// What is asked for during a Turbo recording (or its count-down) on the camera that shows: a change of camera and the
// 48 MP set-up wait for the recording's end however many moments come meanwhile, and are carried out then, once; a
// run asked for is the recording's run; Settings waits for the end of a recording that records, and opens over its
// count-down (which it pauses), once.
TEST(OutsideRequestsTest, WhatARecordingMeetsWaitsForItsEndOrIsThatRun)
{
    struct Case {
        const char* asked;
        bool countingDown;
        std::vector<std::string> during, afterTheEnd;
    };
    for (const Case& c : {
             Case{"switch", false, {}, {"switch"}},
             Case{"front", true, {}, {"switch"}},
             Case{"48MP", false, {}, {"48MP"}},
             Case{"run", false, {}, {}},
             Case{"settings", false, {}, {"settings"}},
             Case{"settings", true, {"settings"}, {"settings"}},
         }) {
        SCOPED_TRACE(std::string(c.asked) + (c.countingDown ? " during the count-down" : " during the recording"));
        Screen screen;
        screen.shows = true;
        screen.run = true;
        screen.recording = true;
        screen.records = !c.countingDown;
        OutsideRequests requests(screen.host());
        const std::string asked = c.asked;
        if (asked == "switch")
            requests.askForCameraSwitch();
        else if (asked == "front")
            requests.askForCamera(false);
        else if (asked == "48MP")
            requests.askFor48MP();
        else if (asked == "settings")
            requests.askForSettings();
        else
            requests.askForRun();
        for (int moment = 0; moment < 3; ++moment)
            requests.carryOutWhatIsDue();
        EXPECT_EQ(screen.done, c.during);

        screen.run = false;
        screen.recording = false;
        screen.records = false;
        requests.carryOutWhatIsDue();
        screen.letSwitchesEnd(requests);
        requests.carryOutWhatIsDue();
        EXPECT_EQ(screen.done, c.afterTheEnd);
        EXPECT_FALSE(requests.anythingAsked());
    }
}

}
