#pragma once
#include "platform/foundation/Result.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "tools/zentrix/ExportScript.h"
#include "tools/zentrix/LockScreenExtension.h"
#include "tools/zentrix/ScriptWaits.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Drives the running application as a person would, one command a line ('#' starts a comment):
//   tap <identifier> [taps]          tap the visible view with this accessibility identifier
//   untouchable <identifier>         the view is on screen but a finger does not reach it now (fails when it does)
//   longpress <identifier> [seconds] hold a finger on it (1 s unless said)
//   press <title>                    press the frontmost visible button with this title (alert buttons, the
//                                    share sheet's entries such as "Save to Camera Roll")
//   scroll <identifier> <points>     move a scrolling view's content by this many points (negative: back up),
//                                    within what a finger could reach
//   tapcell <identifier> <index>     tap cell <index> (from 0) of a grid or table, scrolling it into view first
//   segment <identifier> <index>     tap segment <index> (from 0) of a segmented control
//   pick <identifier> <index>        turn a picker's wheel until row <index> (from 0) stops in the middle
//   open <url>                       the system hands the application a URL, bringing it to the front
//   shortcut <short title>           run one of the application's shortcuts, as from the Shortcuts app or a
//                                    spoken phrase: Capture at Launch, Front Camera, 48MP Mode; it brings the
//                                    application to the front
//   background | foreground          the application leaves for the background, and comes back
//                                    (opening the application, a shortcut or a URL closes the lock-screen capture,
//                                    as unlocking the phone does)
//   wait <seconds>                   let time pass with the application running
//   waitfor <state> [seconds]        run until a state holds, failing past the limit (60 s unless said, at
//                                    least $ZENTRIX_WAIT_LIMIT where set; on the run loop's manual clock the
//                                    clock runs meanwhile, as `wait` lets it):
//                                    camera (running, its frames on the screen, no camera switch under way or
//                                    asked for, a finger reaching the shutter), run-ended (nor a run asked for
//                                    that the camera starts as it runs), photos <N> (in the store), live-photos
//                                    <N> (in the store with their movie), library <N>, thumbnails <grid> (every cell
//                                    shown has its picture), turbo-recorded (the Turbo recording finished, its movie
//                                    holding every frame counted)
// Times are at most a day and counts at most 10^9: a number out of range stops the script like a malformed one.
//   rotate <orientation>             turn the device: portrait, upside-down, landscape-left, landscape-right,
//                                    face-up, face-down
//   screenshot <file.png>            save what the screen shows (folders are made as needed)
//   filesizelimit <kilobytes>        no file the application writes from now on may grow past this size, as
//                                    on a disk that fills up (`ulimit -f`); the script's own pictures are exempt
//   file <change> <where> [<to>]     something outside the application changes a file of its home or photo
//                                    library (home/..., library/...), as a disk fault, a sync tool or a person
//                                    would: cut (its last line cut in half), empty, remove, folder, link (to a
//                                    person's file outside), rename (by hand, to <to>), copy (by hand, to <to>);
//                                    tools/zentrix/ScriptFiles.h
//   set <key> <value>                a setting: a whole number, true or false, or else text; stored as Settings
//                                    stores it (the camera's modes and resolution count from the capture screen's
//                                    next appearance, a run's settings from the next run)
//   socialnetwork <answer> <true|false>  what the simulated social network answers from now on: reachable,
//                                    loggedin (a kept login), cancels (the user cancels), granted (publish
//                                    permission), profilefails, uploadfails
//   socialnetwork login              the user answers the network's login interface once it is up
//   socialnetwork waitfor uploads <N> [seconds]  run until the network holds N photos
//   install <scheme>                 an application with this URL scheme is installed beside this one
//   lockscreen open                  the widget's control (or a capture intent) opens the lock-screen capture; a
//                                    run starts by itself, in the shooting mode the capture screen handed over as it
//                                    last appeared, and a first `lockscreen shutter` stops it; with
//                                    isAutoOnFromControlCenter false then, none starts, and a first `lockscreen
//                                    shutter` starts one. It needs system 18 or later (--device iPhone16,1): the
//                                    default phone runs 17.5
//   lockscreen shutter|switch|torch|lens|library|settings  press that button of the lock-screen capture (library
//                                    and settings open the application, which closes the lock-screen capture and
//                                    takes its shots, as `lockscreen close` does); a disabled button (settings while
//                                    the run goes on) stops the script saying so
//   lockscreen camerabutton          press the phone's hardware camera button while the lock screen shows
//   lockscreen waitfor <state> [seconds]  run until the lock-screen capture is in a state: camera, shots <N>,
//                                    countdown <N>, run-ended, thumbnail (its library button shows the last shot)
//   lockscreen close                 leave the lock-screen capture: its shots are handed to the application
//                                    (each shot folder's files and photo size are printed), which takes them into
//                                    its photo store a moment later (`waitfor photos <N>` waits for them)
//   widget bundle|timeline           print what the widget extension offers, or its widget's timeline
//   widget placeholder|snapshot <file.png>  save the widget's placeholder or snapshot as the home screen draws it
//   widget control                   tap the extension's control: the system runs its capture intent, which
//                                    opens the lock-screen capture (a run starts by itself when the settings
//                                    ask for it)
//   report                           print where the newest movie and the last sent mail are, what the Turbo
//                                    recording holds with the pace it was shot at, what the alerts on screen say
//                                    (every one shown, the system's, alert controllers' and the maker's, back to
//                                    front: "alert: <title>: <message>"), and last where the photo store and the
//                                    photo library are and how many photos each holds
//   controls                         print the controls a finger reaches now, back to front, as the commands name
//                                    them and what each is, a line each: control: <identifier> (<what>); a button
//                                    without an identifier by its title in quotes, as `press` takes it; in the
//                                    background, where no finger reaches any, one line saying so
//   mail send                        press Send in the open mail composer (`waitfor mail` waits for one)
// What a person does with the camera controls:
//   tapat <identifier> <x> <y> [taps]  tap (once, twice or three times) at a point of the view's own coordinates
//   drag <identifier> <dx> <dy>      drag the view from its centre by this offset
//   slide <identifier> <value>       move a slider to a value, as a finger would
//   switch <identifier> on|off       flip a switch
//   type <text>                      type into the text field of the alert on top
// The first command that cannot be carried out (unknown, malformed, a view that is not on screen) stops the
// script with a message naming the line. A finger reaches only what it would on the phone: a touch on a covered view,
// or any touch (`mail send` too, and a `waitfor view` or `waitfor camera`, which need a finger's reach) while the
// application is in the background, is refused and says why; a wait for its work (photos, a save) is carried out.
class ScriptDriver {
public:
    ScriptDriver() = default;
    explicit ScriptDriver(std::shared_ptr<SimulatedSocialNetwork> socialNetwork, ScriptWaits waits = {})
        : m_socialNetwork(std::move(socialNetwork)), m_waits(std::move(waits))
    {
    }

    // The next line of a script; none at its end.
    using LineSource = std::function<std::optional<std::string>()>;

    Result<void> run(std::istream& script, const std::string& sourceName);
    Result<void> run(const LineSource& nextLine, const std::string& sourceName);
    Result<void> runCommand(const std::string& line);

    // The screenshots saved so far, in order.
    const std::vector<std::string>& screenshots() const { return m_screenshots; }

private:
    // The commands of the camera controls; NO in `handled` for any other command.
    Result<void> runControlCommand(const std::string& command, const std::string& argument, bool& handled);
    Result<void> setSocialNetworkAnswer(const std::string& argument);
    Result<void> lockScreen(const std::string& argument);
    Result<void> widget(const std::string& argument);
    Result<void> runShortcut(const std::string& shortTitle);
    // Leaves the lock-screen capture (open) and prints its shots as handed to the application.
    void closeLockScreen();
    // The application comes to the front: a lock-screen capture open goes.
    void openApplication();
    // Writes one of the script's own files (a screenshot) past the file size limit the script set.
    Result<void> writeOwnFile(const std::function<Result<void>()>& write);

    std::shared_ptr<SimulatedSocialNetwork> m_socialNetwork;
    ScriptWaits m_waits;
    std::vector<std::string> m_screenshots;
    std::unique_ptr<LockScreenExtension> m_lockScreen;
    ExportScript m_export;
    std::optional<uint64_t> m_fileSizeLimit;   // bytes, once the script set one
};
