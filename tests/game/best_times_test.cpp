// The game's clock and the best times: a win seen in the step's counts, F2
// starting the clock anew, a watched run keeping nothing; a map known by the
// digest of the bytes the loader read (the values stored times were kept
// under, an overlong file as its first map's worth); the store's lines, a
// store never rewritten from part of it nor written onto what the game reads,
// and four games winning at once keeping four times.
#include "common/best_times.h"
#include "game/keys.h"
#include "game/load_map.h"
#include "platform/headless.h"
#include "system/output_file.h"
#include "system/system.h"
#include "tests/common/scratch_dir.h"
#include "tests/core/world_fixture.h"
#include "world/map.h"
#include "world/tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A map file of the game's size holding only mark at its start (the rest
// reads as zeros, a sparse file).
void write_map(const std::string& path, const std::string& mark)
{
    write_file(path, mark);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(map_file_bytes)), 0);
}

// The first size bytes of a map with something in every part: a byte in each
// 4 KiB of the grid and every byte of the tables, whose words run across
// the sections' ends; past the map's size, 'x'.
std::string map_bytes(std::size_t size)
{
    std::string b(size, '\0');
    for (std::size_t i = 0; i < map_cells && i < size; i += 4096)
        b[i] = static_cast<char>(1 + i / 4096 % 200);
    std::uint32_t x = 2027;
    for (std::size_t i = map_cells; i < map_file_bytes && i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<char>(x >> 24);
    }
    for (std::size_t i = map_file_bytes; i < size; ++i)
        b[i] = 'x';
    return b;
}

struct BestTimesTest : WorldTest {
    scratch_dir scratch{"best"};
    void SetUp() override
    {
        WorldTest::SetUp();
        reset_world(1);
    }
    void TearDown() override
    {
        set_map_file(nullptr);
        take_map_digests(false);
    }

    // The map at path loaded as a new game loads it.
    static void load(const std::string& path)
    {
        set_map_file(path.c_str());
        load_map(0);
    }

    // n steps with these counts: a step the game is not won in, or one it is.
    static void steps(int n, bool winning, unsigned keys = 0, bool counts = true)
    {
        vantor_count = winning ? 0 : 3;
        base_count = winning ? 1 : 4;
        for (int i = 0; i < n; ++i) {
            std::string error;
            EXPECT_TRUE(best_after_step(keys, counts, error)) << error;
        }
    }

    // A win after one step on the map loaded: false with the reason when
    // its time was not kept.
    static bool win(std::string& error)
    {
        steps(1, false);
        vantor_count = 0;
        base_count = 1;
        return best_after_step(0, true, error);
    }
};

// The digest the game took of the map at path, as a new game reads it.
std::string digest_of(const std::string& path)
{
    take_map_digests(true);
    set_map_file(path.c_str());
    load_map(0);
    return loaded_map_digest();
}

} // namespace

TEST_F(BestTimesTest, WinsKeptByTheMapsContent)
{
    const std::string map = scratch.path("a.map"), same = scratch.path("copy of a.map"), other = scratch.path("b.map");
    write_map(map, "a map");
    write_map(same, "a map");
    write_map(other, "another map");

    const std::string store = scratch.path("data/vantor/best-times");
    best_times_open(store, map);
    load(map);
    EXPECT_EQ(best_steps(), -1);
    steps(90, false);
    EXPECT_FALSE(game_won());
    steps(1, true);
    EXPECT_TRUE(game_won());
    EXPECT_EQ(game_steps(), 91);
    steps(30, true); // the game goes on beneath the congratulation; its time stays
    EXPECT_EQ(game_steps(), 91);
    EXPECT_EQ(best_steps(), 91);
    const std::string kept = bytes_of(store);
    EXPECT_NE(kept.find(loaded_map_digest() + " 91\n"), std::string::npos) << kept;
    EXPECT_EQ(names_in(scratch.path("data/vantor")), (std::vector<std::string>{"best-times", "best-times.lock"}))
        << "a leftover";

    // F2: the next step is the new game's first. A slower win keeps the best.
    load(map);
    steps(1, false, game_key_bit(VK_F2));
    EXPECT_EQ(game_steps(), 0);
    EXPECT_FALSE(game_won());
    steps(120, false);
    steps(1, true);
    EXPECT_EQ(best_steps(), 91);
    // A watched run's win, faster, counts for nothing.
    steps(1, false, game_key_bit(VK_F2));
    steps(10, true, 0, false);
    EXPECT_TRUE(game_won());
    EXPECT_EQ(best_steps(), 91);
    EXPECT_EQ(bytes_of(store), kept);

    // The same content under another name has the same best; other content none.
    best_times_open(store, same);
    load(same);
    EXPECT_EQ(best_steps(), 91);
    best_times_open(store, other);
    load(other);
    EXPECT_EQ(best_steps(), -1);
    steps(1, false);
    steps(1, true);
    EXPECT_EQ(best_steps(), 2);
    best_times_open(store, map);
    load(map);
    EXPECT_EQ(best_steps(), 91) << "a map's best lost when another map's was written";
}

// A game any of whose steps were a watched run's keeps no time, though the
// player played it to its win; the player's own game after F2 keeps its time.
TEST_F(BestTimesTest, AGamePartlyWatchedKeepsNothing)
{
    const std::string map = scratch.path("a.map"), store = scratch.path("best-times");
    write_map(map, "a map");
    best_times_open(store, map);
    load(map);
    steps(20, false, 0, false);
    steps(1, true);
    EXPECT_TRUE(game_won());
    EXPECT_EQ(best_steps(), -1);
    EXPECT_EQ(kind(store), '-') << bytes_of(store);
    steps(1, false, game_key_bit(VK_F2));
    steps(40, false);
    steps(1, true);
    EXPECT_EQ(best_steps(), 41);
}

// A level's time is kept under the key the game gives (the level's digest),
// not under the map file's, each level apart, and best_times_open goes back
// to the map's.
TEST_F(BestTimesTest, ALevelsTimeIsKeptUnderItsOwnKey)
{
    const std::string map = scratch.path("a.map"), store = scratch.path("best-times");
    write_map(map, "a map");
    const std::string level_a = "00000000000000a1", level_b = "00000000000000b2";
    best_times_open(store, "");
    best_times_key(level_a);
    steps(40, false);
    steps(1, true);
    EXPECT_EQ(best_steps(), 41);
    steps(1, false, game_key_bit(VK_F2)); // a new start of the level: its clock from 0
    EXPECT_EQ(game_steps(), 0);
    steps(20, false);
    steps(1, true);
    EXPECT_EQ(best_steps(), 21);
    best_times_open(store, "");
    best_times_key(level_b);
    EXPECT_EQ(best_steps(), -1) << "another level has its own best";
    steps(60, false);
    steps(1, true);
    EXPECT_EQ(best_steps(), 61);
    best_times_open(store, map);
    load(map);
    EXPECT_EQ(best_steps(), -1) << "the map is known by its own digest again";
    const std::string kept = bytes_of(store);
    EXPECT_NE(kept.find(level_a + " 21\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find(level_b + " 61\n"), std::string::npos) << kept;
    EXPECT_EQ(kept.find(loaded_map_digest()), std::string::npos) << kept;
}

// The digest is of the bytes the loader reads, taken as it reads them: the
// values the game has always kept times under for a map, a short file or an
// empty one; an overlong file (a sparse one of 40 GiB too) counts as its
// first 100,080,812 bytes, and is read no further.
TEST_F(BestTimesTest, DigestOfTheBytesTheLoaderReads)
{
    const struct {
        std::size_t size;
        const char* digest; // as the game's digest of the whole file gave it before
    } cases[] = {
        {map_file_bytes, "de8cf53a6bec2d5a"},
        {map_ship_count_at + 3, "4b4f8b900adac96c"}, // ends inside a count
        {map_vantors_at + 3, "20e8975341527ab9"},    // a word across the count and the vantors
        {4, "22cd3db917233d24"},
        {0, "af63bd4c8601b7df"},
    };
    const std::string path = scratch.path("0.map");
    for (const auto& c : cases) {
        write_file(path, map_bytes(c.size));
        EXPECT_EQ(digest_of(path), c.digest) << c.size << " bytes";
    }
    write_file(path, map_bytes(map_file_bytes + (1u << 20)));
    EXPECT_EQ(digest_of(path), "de8cf53a6bec2d5a") << "a map and a MiB more";
    ASSERT_EQ(truncate(path.c_str(), 40ll << 30), 0);
    EXPECT_EQ(digest_of(path), "de8cf53a6bec2d5a") << "a map and 40 GiB of holes";

    EXPECT_EQ(digest_of(scratch.path("none")), "");
    EXPECT_EQ(digest_of(scratch.dir), "");
    take_map_digests(false);
    write_file(path, map_bytes(4));
    load(path);
    EXPECT_EQ(loaded_map_digest(), "") << "a digest taken when none is asked for";
}

TEST(BestTimesText, LinesOfTimesAndOtherLines)
{
    const std::string d = "0123456789abcdef", upper = "0123456789ABCDEF";
    const struct {
        std::string text;
        long long steps;              // the time read for d, -1 for none
        std::vector<std::string> others; // the lines kept as they are
    } cases[] = {
        {d + " 91\n", 91, {}},
        {d + " 91", 91, {}},                  // no line end at the end
        {d + " 91\r\n", 91, {}},              // a line end of Windows
        {upper + " 91\n", 91, {}},            // upper case, kept in lower case
        {d + " 0091\n", 91, {}},
        {d + " 120\n" + d + " 91\n", 91, {}}, // the faster of two counts
        {d + " 91\n" + upper + " 120\n", 91, {}},
        {d + " 999999999999999999\n", 999999999999999999, {}},
        {d + "7 91\n", -1, {d + "7 91"}}, // 17 digits, not a time of 7
        {d.substr(1) + " 91\n", -1, {d.substr(1) + " 91"}},
        {"0123456789abcdeg 91\n", -1, {"0123456789abcdeg 91"}},
        {d + " 91x\n", -1, {d + " 91x"}},
        {d + "  91\n", -1, {d + "  91"}},
        {d + " +91\n", -1, {d + " +91"}},
        {d + " 0\n", -1, {d + " 0"}},
        {d + " 1000000000000000000\n", -1, {d + " 1000000000000000000"}}, // 19 digits
        {d + " 91 \n", -1, {d + " 91 "}},
        {d + std::string(" 91\0", 4) + "\n", -1, {d + std::string(" 91\0", 4)}},
        {"# vantor's best times: the map file's digest, the frame steps (60 a second)\n" + d + " 91\n", 91, {}},
        {"# mine\n\nnext-version-line 3\n" + d + " 91\n", 91, {"# mine", "", "next-version-line 3"}},
    };
    for (const auto& c : cases) {
        const best_times_lines lines = parse_best_times(c.text);
        const auto kept = lines.best.find(d);
        EXPECT_EQ(kept == lines.best.end() ? -1 : kept->second, c.steps) << c.text;
        EXPECT_EQ(lines.best.size(), c.steps < 0 ? 0u : 1u) << c.text;
        EXPECT_EQ(lines.others, c.others) << c.text;
        // Written and read back, the store says the same.
        const best_times_lines again = parse_best_times(best_times_text(lines));
        EXPECT_EQ(again.best, lines.best) << c.text;
        EXPECT_EQ(again.others, lines.others) << c.text;
    }
}

// A rewrite keeps the lines the game does not understand, as they were, and
// each map's fastest time, once, in lower case.
TEST_F(BestTimesTest, RewriteKeepsOtherLinesAndTheFastest)
{
    const std::string map = scratch.path("0.map"), store = scratch.path("best-times");
    write_map(map, "a map");
    const std::string digest = digest_of(map);
    std::string shout = digest;
    for (char& c : shout)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    write_file(store, "# my notes\n" + shout + " 500\nfuture 1 2 3\n" + digest + " 300\n" +
                          "aaaaaaaaaaaaaaaa 7\r\n");
    best_times_open(store, map);
    load(map);
    EXPECT_EQ(best_steps(), 300);
    std::string error;
    steps(1, false, game_key_bit(VK_F2));
    steps(300, false);
    ASSERT_TRUE(win(error)) << error;
    EXPECT_EQ(best_steps(), 300) << "a slower win";
    const std::string before = bytes_of(store);
    steps(1, false, game_key_bit(VK_F2));
    steps(198, false);
    ASSERT_TRUE(win(error)) << error;
    EXPECT_EQ(best_steps(), 200);
    std::set<std::string> sorted = {"aaaaaaaaaaaaaaaa 7", digest + " 200"};
    std::string times;
    for (const std::string& line : sorted)
        times += line + "\n";
    EXPECT_EQ(bytes_of(store), "# vantor's best times: the map file's digest, the frame steps (60 a second)\n" +
                                   times + "# my notes\nfuture 1 2 3\n")
        << "before the win: " << before;
}

// A store the game cannot read whole (over 1 MiB, a folder) is reported at
// the win and left as it is; the panel shows no time from a part of it.
TEST_F(BestTimesTest, StoreNeverRewrittenFromAPartOfIt)
{
    const std::string map = scratch.path("0.map"), store = scratch.path("best-times");
    write_map(map, "a map");
    const std::string digest = digest_of(map);
    // A line across 1 MiB, cut after "99" there, and one past it.
    const std::size_t cut_line_at = best_times_limit - 19;
    std::string text = digest + " 5000\n";
    while (text.size() + 22 + 2 <= cut_line_at)
        text += "aaaaaaaaaaaaaaaa 1234\n";
    text += "#" + std::string(cut_line_at - text.size() - 2, ' ') + "\n";
    text += "bbbbbbbbbbbbbbbb 999999\ncccccccccccccccc 77\n";
    ASSERT_EQ(text.substr(cut_line_at, 19), "bbbbbbbbbbbbbbbb 99");
    write_file(store, text);
    best_times_open(store, map);
    load(map);
    EXPECT_EQ(best_steps(), -1);
    std::string error;
    EXPECT_FALSE(win(error));
    EXPECT_EQ(error, "cannot read " + store + " whole: larger than 1 MiB; it is kept as it is");
    EXPECT_EQ(bytes_of(store), text);

    const std::string folder = scratch.path("times");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    best_times_open(folder, map);
    load(map);
    error.clear();
    EXPECT_FALSE(win(error));
    EXPECT_EQ(error, "cannot read " + folder + " whole: " + std::strerror(EISDIR) + "; it is kept as it is");
    EXPECT_EQ(kind(folder), 'd');
    EXPECT_EQ(names_in(folder), std::vector<std::string>{});
}

// The store is never written onto the map played nor a file the run reads
// (the keys file), by any name; a link to a file of its own is written through.
TEST_F(BestTimesTest, NeverWrittenOntoWhatTheGameReads)
{
    const std::string map = scratch.path("0.map"), keys = scratch.path("keys");
    write_map(map, "a map");
    write_file(keys, "thrust = space\n");
    const std::string map_before = bytes_of(map);
    const std::string link = scratch.path("link"), hard = scratch.path("hard"), to_keys = scratch.path("to-keys");
    ASSERT_EQ(symlink("0.map", link.c_str()), 0);
    ASSERT_EQ(::link(map.c_str(), hard.c_str()), 0);
    ASSERT_EQ(symlink("keys", to_keys.c_str()), 0);
    const struct {
        std::string store, map, refusal;
    } cases[] = {
        {link, map, "the same file as the map " + map},
        {hard, map, "the same file as the map " + map},
        {link, scratch.path("./0.map"), "the same file as the map " + scratch.path("./0.map")},
        {to_keys, map, "the same file as the input " + keys},
    };
    for (const auto& c : cases) {
        // In a child of its own: the input noted stays for the run.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            note_input(keys.c_str());
            best_times_open(c.store, c.map);
            load(c.map);
            std::string error;
            const bool kept = win(error);
            _exit(!kept && error == "cannot write " + c.store + ": " + c.refusal ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.store << " refused otherwise";
    }
    EXPECT_TRUE(bytes_of(map) == map_before) << "the map was written over";
    EXPECT_EQ(bytes_of(keys), "thrust = space\n");

    // A link to a store elsewhere: the file it leads to is replaced, the link stays.
    ASSERT_EQ(mkdir(scratch.path("sync").c_str(), 0700), 0);
    write_file(scratch.path("sync/times"), "# mine\n");
    const std::string store = scratch.path("best-times");
    ASSERT_EQ(symlink("sync/times", store.c_str()), 0);
    best_times_open(store, map);
    load(map);
    std::string error;
    ASSERT_TRUE(win(error)) << error;
    EXPECT_EQ(kind(store), 'l');
    EXPECT_NE(bytes_of(scratch.path("sync/times")).find(loaded_map_digest() + " 2\n# mine\n"), std::string::npos);
    EXPECT_EQ(names_in(scratch.path("sync")), (std::vector<std::string>{"times", "times.lock"}));
}

// Four games winning at once on one store, twenty times over, keep every
// time: each holds the lock from its re-read to its rename. A lock held
// elsewhere is waited for, for as long as asked, then reported.
TEST(BestTimesLock, FourGamesWinningAtOnceKeepFourTimes)
{
    scratch_dir scratch("best-lock");
    const std::string store = scratch.path("best-times");
    best_times_open(store, scratch.path("0.map"));
    std::set<std::string> won;
    for (int round = 0; round < 20; ++round) {
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        pid_t games[4];
        for (int k = 0; k < 4; ++k) {
            char digest[17];
            std::snprintf(digest, sizeof digest, "%08x%08x", round, k);
            won.insert(digest);
            games[k] = fork();
            ASSERT_GE(games[k], 0);
            if (games[k] == 0) {
                close(start[1]);
                char go;
                const bool started = read(start[0], &go, 1) == 0; // all at once, as the pipe closes
                std::string error;
                _exit(started && keep_best_time(digest, 100 + k, error) ? 0 : 1);
            }
        }
        close(start[0]);
        close(start[1]);
        for (pid_t game : games) {
            int status = 0;
            ASSERT_EQ(waitpid(game, &status, 0), game);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        std::set<std::string> kept;
        for (const auto& entry : parse_best_times(bytes_of(store)).best)
            kept.insert(entry.first);
        ASSERT_EQ(kept, won) << "round " << round << ": a time lost";
    }

    std::string reason;
    const file_lock held = lock_file((store + ".lock").c_str(), 0, reason);
    ASSERT_NE(held, no_lock) << reason;
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        std::string why;
        const file_lock second = lock_file((store + ".lock").c_str(), 50, why);
        _exit(second == no_lock && why == "still locked by another program after 50 ms" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second holder of the lock";

    // A game asked to end while another holds the lock waits no longer than
    // its next ask (the wait would otherwise be the full 10 s) and leaves
    // the store as it was.
    const std::string before = bytes_of(store);
    const pid_t ending = fork();
    ASSERT_GE(ending, 0);
    if (ending == 0) {
        headless_reset();
        headless.end_after_asks = 3;
        std::string error;
        const bool kept = keep_best_time("00000000deadbeef", 5, error);
        _exit(!kept && headless.end_asks == 3 &&
                      error == "cannot lock " + store +
                                   ".lock: still locked by another program when the game was asked to end"
                  ? 0
                  : 1);
    }
    ASSERT_EQ(waitpid(ending, &status, 0), ending);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game asked to end waited for the lock";
    EXPECT_EQ(bytes_of(store), before);
    unlock_file(held);
    take_map_digests(false);
}

TEST(BestTimes, ShownAsMinutesAndSeconds)
{
    const struct {
        long long steps;
        const char* shown;
    } cases[] = {{0, "0:00"}, {59, "0:00"}, {60, "0:01"}, {3599, "0:59"}, {3600, "1:00"}, {60 * 60 * 75, "75:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(shown_time(c.steps), c.shown) << c.steps;
}
