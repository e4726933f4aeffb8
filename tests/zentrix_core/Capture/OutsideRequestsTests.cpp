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
    std::vector<std::string> done;

    OutsideRequests::Host host()
    {
        return {
            .cameraShows = [this] { return shows; },
            .cameraRuns = [this] { return runs; },
            .backCameraInUse = [this] { return back; },
            .switchUnderWay = [this] { return switching; },
            .runUnderWay = [this] { return run; },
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
// screen over the camera): nothing starts once the camera shows again after that run has ended. A run asked for
// with none under way starts then, once.
TEST(OutsideRequestsTest, ARunAskedDuringARunIsThatRunWhereverTheCameraIs)
{
    for (const bool duringARun : {true, false}) {
        SCOPED_TRACE(duringARun ? "during a run" : "with no run");
        Screen screen;
        screen.run = duringARun;
        OutsideRequests requests(screen.host());
        requests.askForRun();
        screen.run = false;   // the run has ended under what covers the camera
        screen.shows = true;
        requests.carryOutWhatIsDue();
        requests.carryOutWhatIsDue();
        EXPECT_EQ(screen.done, duringARun ? std::vector<std::string>{} : std::vector<std::string>{"run"});
        EXPECT_FALSE(requests.anythingAsked());
    }
}

}
