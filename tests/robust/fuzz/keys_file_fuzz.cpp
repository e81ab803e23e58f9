// The fuzz target over the keys file: one input is the file's text, applied
// as the game applies it at start. Whatever the text, every action keeps a
// key of its own or none, the file read from disk is taken as its text, and
// the keys taken, written back as a keys file, are taken again the same.
#include "common/actions.h"
#include "common/key_names.h"
#include "common/settings.h"
#include "tests/robust/fuzz/fuzz_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "fuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

// The keys now bound, one per action.
static std::vector<int> bound_keys() { return std::vector<int>(action_key, action_key + action_count); }

// No key is bound to two actions, and each is one the keys file can name.
static void check_keys(const std::vector<int>& keys)
{
    for (int a = 0; a < action_count; ++a) {
        if (keys[a] == 0)
            continue;
        if (!key_by_vk(keys[a]))
            fail("an action holds a key without a name", std::string(actions[a].name));
        for (int b = a + 1; b < action_count; ++b)
            if (keys[a] == keys[b])
                fail("two actions hold one key", std::string(actions[a].name) + " and " + actions[b].name);
    }
}

// Every problem names the file first, on one line without a control
// character (the file's own bytes shown as \xNN), and the list is bounded:
// the first bad lines, one line for the rest, and at most a line an action
// for a default key it cannot keep.
static void check_problems(const std::vector<std::string>& problems, const std::string& name)
{
    if (problems.size() > key_problem_lines + 1 + action_count)
        fail("more problems than the reports' bound", std::to_string(problems.size()));
    for (const std::string& p : problems) {
        if (p.compare(0, name.size() + 1, name + ":") != 0)
            fail("a problem that does not name the file", p);
        for (const char c : p)
            if (static_cast<unsigned char>(c) < 32 || c == 127)
                fail("a problem with a control character", p);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* path = input_as_file(data, size);

    std::vector<std::string> problems;
    apply_key_settings(text, path, problems);
    const std::vector<int> keys = bound_keys();
    check_keys(keys);
    check_problems(problems, path);

    // Read from the file, within its bound, the same keys and problems.
    if (size <= key_settings_limit) {
        std::vector<std::string> loaded;
        load_key_settings(path, loaded);
        if (bound_keys() != keys || loaded != problems)
            fail("the file and its text are taken differently", loaded.empty() ? "" : loaded[0]);
    }

    // The keys taken, as a keys file of their own, are taken again the same
    // (an action left without a key has no line to say so: such files are
    // not written back).
    std::string written;
    for (int a = 0; a < action_count; ++a) {
        if (keys[a] == 0)
            return 0;
        written += std::string(actions[a].name) + " = " + key_by_vk(keys[a])->name + "\n";
    }
    std::vector<std::string> again;
    apply_key_settings(written, "written", again);
    if (bound_keys() != keys || !again.empty())
        fail("the keys taken, written as a keys file, are taken otherwise", again.empty() ? written : again[0]);
    return 0;
}
