// The player's session over a host that notes what it is asked, in order:
// which host calls each way of starting makes and the exit code it ends
// with, a whole game's take-down (the recording finished before the sound is
// closed, the window last), the end at once when the sound does not close,
// and a level's game with its recording and the recordings it refuses.
#include "common/host.h"
#include "common/session.h"
#include "common/settings.h"
#include "game/start.h"
#include "levels/levels.h"
#include "platform/headless.h"
#include "tests/common/scratch_dir.h"
#include "version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// How the test's host answers.
struct host_answers {
    std::string keys_file;  // "" for none
    bool data_map = true;   // the data folder's map can be had
    std::string data_map_path; // the data folder's map, when one is named
    bool window = true;     // the window opens
    bool sound_closes = true;
    int ticks = 3;          // the ticks shown before the window is closed
    std::string doomed;     // a folder removed at the close, so that a recording in it cannot be finished
};

host_answers answers;
std::string calls;      // the host calls that say what the session does, complaints too, each followed by a space
std::string complaints; // each complaint followed by "|"
std::string shown;      // the help or version shown
int ticks_shown = 0;
int steps_queued = 0;
std::uint64_t clock_now = 0;

void note(const char* call) { calls += std::string(call) + " "; }

// The session run with these arguments after the program's name and a fresh host.
int run_session(std::vector<std::string> args, const host_answers& with)
{
    answers = with;
    calls.clear();
    complaints.clear();
    shown.clear();
    ticks_shown = steps_queued = 0;
    quit_requested = 0;
    window_active = 1;
    args.insert(args.begin(), "vantor");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return session_main(static_cast<int>(args.size()), argv.data());
}

} // namespace

volatile std::sig_atomic_t quit_requested = 0;
unsigned char window_active = 1;

bool host_read_options(int argc, char** argv, game_options& options, std::string& error)
{
    note("read_options");
    return parse_options(argc, argv, options, error);
}

const char* host_usage_text() { return "USAGE"; }
const char* host_help_text() { return "HELP\n"; }
const char* host_keys_wording() { return "KEYS FILE"; }

bool host_keys_file(std::string& path)
{
    path = answers.keys_file;
    return !path.empty();
}

std::string host_best_times_store() { return ""; }
const char* host_default_map() { return "map/0.map"; }
void host_complain(const std::string& text)
{
    note("complain");
    complaints += text + "|";
}
void host_error_box(const char* text) { complaints += std::string("ERROR ") + text + "|"; }

int host_show_help(const std::string& text)
{
    note("show_help");
    shown = text;
    return 7;
}

int host_show_version(const char* text)
{
    note("show_version");
    shown = text;
    return 7;
}

void host_end_on_signals() { note("end_on_signals"); }

bool host_data_map(std::string& path, bool&)
{
    note("data_map");
    if (!answers.data_map_path.empty())
        path = answers.data_map_path;
    return answers.data_map;
}

bool host_make_default_map(const std::string&, std::string&) { return false; }

bool host_open_window(const game_options&)
{
    note("open_window");
    return answers.window;
}

void host_close_window() { note("close_window"); }
void host_open_sound(int) { note("open_sound"); }
void host_queue_step_sound(const std::int16_t*) { ++steps_queued; }

bool host_close_sound()
{
    note("close_sound");
    return answers.sound_closes;
}

// What the session did, and the complaints, for the death test to match.
void host_end_at_once(int status)
{
    std::fprintf(stderr, "calls: %s| complaints: %s\n", calls.c_str(), complaints.c_str());
    std::fflush(stderr);
    _exit(status);
}

bool host_take_event() { return false; }
void host_wait(std::uint32_t) {}

// One count a call at 60 a second: every pass of the loop finds a tick due.
std::uint64_t host_clock() { return ++clock_now; }
std::uint64_t host_clock_hz() { return 60; }

// The window is closed once the ticks asked for are shown.
void present_tick()
{
    if (++ticks_shown < answers.ticks)
        return;
    quit_requested = 1;
    if (!answers.doomed.empty())
        std::filesystem::remove_all(answers.doomed);
}

TEST(Session, EachWayOfStartingEndsWithItsCode)
{
    scratch_dir scratch("session");
    const std::string no_map = scratch.path("none.map"), target = scratch.path("game.keys");
    host_answers no_window;
    no_window.window = false;
    host_answers no_data_map;
    no_data_map.data_map = false;
    const struct {
        std::vector<std::string> args;
        host_answers answers;
        int status;
        const char* calls;
        const char* complaint; // how the complaints begin, "" for none
    } cases[] = {
        {{"--bogus"}, {}, 2, "read_options complain ", "vantor: "},
        {{"--help"}, {}, 7, "read_options show_help ", ""},
        {{"--version"}, {}, 7, "read_options show_version ", ""},
        {{"--data-map"}, no_data_map, 1, "read_options end_on_signals data_map ", ""},
        {{"--map", no_map, "--play", scratch.path("missing.keys")}, {}, 2, "read_options end_on_signals complain ",
         "vantor: "},
        {{"--map", no_map, "--record", scratch.path("no/folder.keys")}, {}, 2, "read_options end_on_signals complain ",
         "vantor: "},
        // The recording begun is given up when there is no window: no file is left.
        {{"--map", no_map, "--record", target}, no_window, 1, "read_options end_on_signals open_window ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_session(c.args, c.answers), c.status) << c.args[0];
        EXPECT_EQ(calls, c.calls) << c.args[0];
        EXPECT_EQ(complaints.substr(0, std::string(c.complaint).size()), c.complaint) << c.args[0];
        EXPECT_EQ(complaints.empty(), *c.complaint == 0) << c.args[0] << ": " << complaints;
        EXPECT_EQ(names_in(scratch.dir), std::vector<std::string>{}) << c.args[0];
        free_run_buffers();
    }
    run_session({"--bogus"}, {});
    EXPECT_EQ(complaints.substr(complaints.size() - 7), "\nUSAGE|");
    run_session({"--help"}, {});
    EXPECT_EQ(shown, "HELP\n" + key_settings_help("KEYS FILE"));
    run_session({"--version"}, {});
    EXPECT_EQ(shown, "vantor " VANTOR_VERSION);
}

TEST(Session, KeysFileProblemsAreOneComplaint)
{
    scratch_dir scratch("session");
    host_answers with;
    with.keys_file = scratch.path("keys");
    with.data_map = false; // the session ends there, after the keys
    std::ofstream(with.keys_file) << "thrust nothing\nbogus\n";
    EXPECT_EQ(run_session({"--data-map"}, with), 1);
    const std::string first = "vantor: " + with.keys_file + ":1: ";
    ASSERT_EQ(complaints.substr(0, first.size()), first) << complaints;
    EXPECT_NE(complaints.find("\nvantor: " + with.keys_file + ":2: "), std::string::npos) << complaints;
    EXPECT_EQ(complaints.find('|'), complaints.rfind('|')) << complaints; // shown once
}

TEST(Session, AGameIsTakenDownRecordingFirstWindowLast)
{
    scratch_dir scratch("session");
    const std::string target = scratch.path("game.keys");
    host_answers with;
    with.ticks = 5;
    EXPECT_EQ(run_session({"--map", scratch.path("none.map"), "--record", target}, with), 0) << complaints;
    EXPECT_EQ(calls, "read_options end_on_signals open_window open_sound close_sound close_window ");
    EXPECT_EQ(ticks_shown, 5);
    EXPECT_EQ(steps_queued, 5);
    EXPECT_NE(bytes_of(target).find("# 5 steps\n"), std::string::npos) << bytes_of(target);
    EXPECT_EQ(complaints, "");

    // A recording that cannot be finished is said, and the game ends with 1.
    with.doomed = scratch.path("doomed");
    ASSERT_EQ(mkdir(with.doomed.c_str(), 0700), 0);
    EXPECT_EQ(run_session({"--map", scratch.path("none.map"), "--record", with.doomed + "/game.keys"}, with), 1);
    EXPECT_EQ(calls, "read_options end_on_signals open_window open_sound complain close_sound close_window ");
    EXPECT_EQ(complaints.substr(0, 8), "vantor: ");
}

TEST(SessionDeathTest, ASoundThatDoesNotCloseEndsTheGameAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    scratch_dir scratch("session");
    host_answers with;
    with.sound_closes = false;
    with.doomed = scratch.path("doomed");
    ASSERT_EQ(mkdir(with.doomed.c_str(), 0700), 0);
    // The recording is finished (and its failure said) before the sound is
    // closed; the window is never closed, and the status is the recording's.
    EXPECT_EXIT(run_session({"--map", scratch.path("none.map"), "--record", with.doomed + "/game.keys"}, with),
                testing::ExitedWithCode(1),
                "calls: read_options end_on_signals open_window open_sound complain close_sound \\| complaints: vantor: ");
}

// Levels mode: the level made in memory with no map read and no wait, its
// recording naming it, --play of it choosing the level itself, and the
// recordings refused before or after the level is made, each with one line.
// (A level chosen stays kept for this process: the tests above press no F2.)
TEST(Session, ALevelsGameItsRecordingAndTheRefusals)
{
    scratch_dir scratch("session");
    const std::string target = scratch.path("level.keys");
    host_answers with;
    with.ticks = 4;
    headless_reset();
    EXPECT_EQ(run_session({"--level", "1", "--record", target}, with), 0) << complaints;
    EXPECT_EQ(calls, "read_options end_on_signals open_window open_sound close_sound close_window ");
    EXPECT_EQ(headless.waits, 0) << "a level waits no wait";
    EXPECT_GE(headless.shown_now, 1) << "the level is made behind its loading screen";
    EXPECT_EQ(chosen_level(), 1);
    const std::string digest = level_digest();
    ASSERT_EQ(digest.size(), 16u);
    const std::string recorded = bytes_of(target);
    EXPECT_EQ(recorded.substr(0, recorded.find("\n# vantor-replay") + 1),
              "# vantor " VANTOR_VERSION ": the keys of each frame step of a game on level 1, digest " + digest + "\n")
        << recorded;
    EXPECT_NE(recorded.find("\n# vantor-replay --level 1 --keys " + target + " --frames N"), std::string::npos);
    EXPECT_NE(recorded.find("# 4 steps\n"), std::string::npos) << recorded;
    free_run_buffers();

    // Played again, on the level its first line names.
    const std::string body = recorded.substr(recorded.find('\n') + 1);
    EXPECT_EQ(run_session({"--play", target}, with), 0) << complaints;
    EXPECT_EQ(chosen_level(), 1);
    free_run_buffers();

    const auto recording = [&](const std::string& name, const std::string& first) {
        std::ofstream(scratch.path(name)) << first << body;
        return scratch.path(name);
    };
    const std::string other_digest = recording(
        "digest.keys", "# vantor " VANTOR_VERSION ": the keys of each frame step of a game on level 1, digest 0000000000000000\n");
    const std::string no_level = recording(
        "99.keys", "# vantor " VANTOR_VERSION ": the keys of each frame step of a game on level 99, digest " + digest + "\n");
    std::ofstream(scratch.path("m.map")) << "a map";
    const std::string of_a_map = recording("map.keys", "# vantor " VANTOR_VERSION
                                                       ": the keys of each frame step of a game on " +
                                                           scratch.path("m.map") + "\n");
    const std::string opened = "read_options end_on_signals open_window close_window complain ";
    const std::string before = "read_options end_on_signals complain ";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string calls, complaint;
    } cases[] = {
        {{"--play", target, "--level", "2"}, 2, before,
         "vantor: --play " + target + ": a recording of level 1, not of level 2|"},
        {{"--play", of_a_map, "--level", "1"}, 2, before,
         "vantor: --play " + of_a_map + ": a recording of a map, not of level 1|"},
        {{"--play", target, "--map", scratch.path("m.map")}, 2, before,
         "vantor: --play " + target + ": a recording of level 1 makes its map in memory: it takes no --map|"},
        {{"--play", no_level}, 2, before,
         "vantor: --play " + no_level + ": a recording of level 99: " + no_such_level(99) + "|"},
        {{"--play", other_digest}, 2, opened,
         "vantor: --play " + other_digest + ": a recording of level 1 with digest 0000000000000000; level 1 is now " +
             digest + "|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_session(c.args, with), c.status) << c.args[1];
        EXPECT_EQ(calls, c.calls) << c.args[1];
        EXPECT_EQ(complaints, c.complaint) << c.args[1];
        free_run_buffers();
    }

    // The data folder's map refused by the option the player gave.
    host_answers data_folder = with;
    data_folder.data_map_path = scratch.path("m.map");
    EXPECT_EQ(run_session({"--play", target, "--data-map"}, data_folder), 2);
    EXPECT_EQ(complaints,
              "vantor: --play " + target + ": a recording of level 1 makes its map in memory: it takes no --data-map|");
    free_run_buffers();
}
