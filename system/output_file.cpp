// The tools' one rule for writing files: temporary file, complete, synced,
// renamed; the temporary files of the run, and the folders made for them,
// kept in a fixed table that a fatal signal's handler can walk with
// async-signal-safe calls only. The system calls themselves are in
// system/system.h.
#include "system/output_file.h"

#include "system/system.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

namespace {

// The temporary files that exist now, for the clean-up at a forced end: a
// slot's path is complete before its flag is set, and the flag is cleared
// before the path is reused. Both change only with that clean-up held off.
// temp_made is the length of the topmost folder of the path made for it
// (the folders from there down to the file's own were made), 0 when none was.
constexpr int temp_slots = 8;
char temp_path[temp_slots][PATH_MAX];
std::size_t temp_made[temp_slots];
volatile std::sig_atomic_t temp_used[temp_slots];

// The bytes of the longest file name the file systems we write to allow.
constexpr std::size_t longest_name = 255;

struct input_file {
    unsigned long long volume, index;
    std::string path;
};
std::vector<input_file> inputs;

int stdout_failure = 0; // errno's value for the first failed write onto standard output noted

// Removes the folders made for the file at path: the file's own folder, then
// each one above it, up to the topmost made, its first made bytes. Nothing
// when made is 0 (async-signal-safe on POSIX).
void remove_made_folders(const char* path, std::size_t made)
{
    if (made == 0)
        return;
    char folder[PATH_MAX];
    std::size_t end = std::strlen(path);
    if (end >= sizeof folder)
        return;
    std::memcpy(folder, path, end + 1);
    while (end > made) {
        std::size_t cut = end;
        while (cut > 0 && !is_separator(folder[cut - 1]))
            --cut;
        if (cut == 0 || cut - 1 < made)
            return;
        end = cut - 1;
        folder[end] = '\0';
        remove_made_folder(folder);
    }
}

// Removes the run's temporary files and the folders made for them
// (async-signal-safe on POSIX).
void remove_temp_files()
{
    for (int i = 0; i < temp_slots; ++i)
        if (temp_used[i]) {
            remove_temp_file(temp_path[i]);
            remove_made_folders(temp_path[i], temp_made[i]);
        }
}

int slot_of(const std::string& temp)
{
    for (int i = 0; i < temp_slots; ++i)
        if (temp_used[i] && temp == temp_path[i])
            return i;
    return -1;
}

// Takes the temporary file out of the table; called with the clean-up held off.
void forget_temp(const std::string& temp)
{
    int i = slot_of(temp);
    if (i >= 0)
        temp_used[i] = 0;
}

std::string failure(const std::string& path, const std::string& reason)
{
    return "cannot write " + (path.empty() ? std::string("''") : path) + ": " + reason;
}

// A path cut at its last separator: the folder as it is written in front of
// a name ("", "/" or "dir/"), the folder to look at (".", "/" or "dir") and
// the name.
struct folder_and_name {
    std::string prefix, folder, name;
};

folder_and_name split_path(const std::string& path)
{
    std::size_t slash = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (is_separator(path[i]))
            slash = i;
    if (slash == std::string::npos)
        return {"", ".", path};
    const std::string prefix = path.substr(0, slash + 1);
    return {prefix, slash == 0 ? prefix : path.substr(0, slash), path.substr(slash + 1)};
}

// The deepest folder of dir that is there ("" when none of a relative dir
// is: the current folder), and in missing the length of the topmost folder
// of dir that is not (0 when dir is there).
std::string existing_part(const std::string& dir, std::size_t& missing)
{
    missing = 0;
    std::string at = dir;
    while (!at.empty() && status_of(at.c_str()).kind == path_kind::missing) {
        missing = at.size();
        std::size_t cut = at.size();
        while (cut > 0 && !is_separator(at[cut - 1]))
            --cut;
        while (cut > 1 && is_separator(at[cut - 1]))
            --cut;
        at.resize(cut);
    }
    return at;
}

} // namespace

void prepare_outputs()
{
    prepare_standard_streams();
    on_forced_end(remove_temp_files);
}

#ifndef _WIN32
void remove_outputs_at_exit_during_box() { clean_up_at_exit_during_box(remove_temp_files); }
#endif

void note_input(const char* path)
{
    const path_status st = status_of(path);
    if (st.kind != path_kind::missing && !st.dangling)
        inputs.push_back(input_file{st.volume, st.index, path});
}

std::string output_name_refusal(const char* path)
{
    const std::string name = split_path(path).name;
    return name.empty() || name == "." || name == ".." ? "no file name" : "";
}

std::string output_refusal(const char* path)
{
    const std::string bad_name = output_name_refusal(path);
    if (!bad_name.empty())
        return bad_name;
    const path_status st = status_of(path);
    if (st.kind == path_kind::missing)
        return ""; // nothing there yet, or a reason the temporary file will tell
    if (st.dangling)
        return "a symbolic link to nothing (" + st.dangling_reason + ")";
    if (st.kind != path_kind::regular)
        return st.kind == path_kind::folder ? "is a folder" : "not a regular file";
    for (const input_file& in : inputs)
        if (in.index != 0 && in.volume == st.volume && in.index == st.index)
            return "the same file as the input " + in.path;
    return "";
}

namespace {

// A file's place: the file itself when it exists, or the name it will take
// in an existing folder.
struct place {
    unsigned long long volume, index;
    std::string name;
};

// The place of path; false with the reason when its folder is not there
// (with make_missing_folders: when a file stands where a folder would be
// made). A file in a folder still to be made has no place (index 0).
bool place_of(const std::string& path, place& here, std::string& reason,
              missing_folders folders = refuse_missing_folders)
{
    const path_status st = status_of(path.c_str());
    if (st.kind == path_kind::regular) {
        here = {st.volume, st.index, ""};
        return true;
    }
    const folder_and_name parts = split_path(path);
    const path_status folder = status_of(parts.folder.c_str());
    if (folder.kind == path_kind::missing && folders == make_missing_folders) {
        std::size_t missing = 0;
        const std::string there = existing_part(parts.folder, missing);
        if (!there.empty() && status_of(there.c_str()).kind != path_kind::folder) {
            reason = std::strerror(ENOTDIR);
            return false;
        }
        here = {0, 0, parts.name};
        return true;
    }
    if (folder.kind != path_kind::folder) {
        reason = std::strerror(folder.kind == path_kind::missing ? ENOENT : ENOTDIR);
        return false;
    }
    here = {folder.volume, folder.index, parts.name};
    return true;
}

bool same_place(const place& a, const place& b)
{
    return a.index != 0 && a.volume == b.volume && a.index == b.index && same_name(a.name, b.name);
}

} // namespace

std::string refuse_outputs(const std::vector<std::string>& paths, missing_folders folders)
{
    std::vector<place> places;
    for (const std::string& path : paths) {
        const std::string refusal = output_refusal(path.c_str());
        if (!refusal.empty())
            return failure(path, refusal);
        place here{0, 0, ""};
        std::string reason;
        if (!place_of(path, here, reason, folders))
            return failure(path, reason);
        for (std::size_t i = 0; i < places.size(); ++i)
            if (same_place(places[i], here))
                return failure(path, "the same file as the output " + paths[i]);
        places.push_back(here);
    }
    return "";
}

bool same_file_place(const char* a, const char* b)
{
    place pa{0, 0, ""}, pb{0, 0, ""};
    std::string reason;
    return place_of(a, pa, reason) && place_of(b, pb, reason) && same_place(pa, pb);
}

std::string output_reason(const std::string& error, const char* path)
{
    const std::string head = failure(path, "");
    return error.compare(0, head.size(), head) == 0 ? error.substr(head.size()) : error;
}

bool begin_output(const char* path, output_file& out, std::string& error, missing_folders folders)
{
    out = output_file{};
    const std::string refusal = output_refusal(path);
    if (!refusal.empty()) {
        error = failure(path, refusal);
        return false;
    }
    // Through symbolic links to the regular file they lead to, which is replaced.
    std::string target = path, reason;
    const path_status st = status_of(path);
    const bool exists = st.kind != path_kind::missing;
    if (exists && st.link && !resolve_links(path, target, reason)) {
        error = failure(path, reason);
        return false;
    }
    const folder_and_name place = split_path(target);
    if (place.name.empty()) {
        error = failure(path, "no file name");
        return false;
    }
    // The temporary name carries the target's, cut so that it stays a valid
    // file name when the target's is near the longest one.
    const std::string name = place.name.substr(0, longest_name - std::strlen("..tmp-XXXXXX"));
    std::string temp = place.prefix + "." + name + ".tmp-XXXXXX";
    if (temp.size() >= PATH_MAX) {
        error = failure(path, std::strerror(ENAMETOOLONG));
        return false;
    }
    int slot = 0;
    while (slot < temp_slots && temp_used[slot])
        ++slot;
    if (slot == temp_slots) {
        error = failure(path, "too many files written at once");
        return false;
    }
    // The folders are made with the clean-up held off, so that it knows of
    // every one it must remove.
    hold_forced_end();
    std::size_t made = 0;
    if (folders == make_missing_folders)
        existing_part(place.folder, made);
    std::FILE* stream = nullptr;
    if (made > 0 && !make_folders(place.folder, shared_folder_mode, reason))
        reason = "cannot make " + place.folder + ": " + reason;
    else
        stream = make_temp_file(temp, exists ? target.c_str() : nullptr, reason);
    if (stream) {
        std::memcpy(temp_path[slot], temp.c_str(), temp.size() + 1);
        temp_made[slot] = made;
        temp_used[slot] = 1;
    } else {
        remove_made_folders((place.prefix + place.name).c_str(), made);
    }
    release_forced_end();
    if (!stream) {
        error = failure(path, reason);
        return false;
    }
    out.path = path;
    out.target = target;
    out.temp = temp;
    out.stream = stream;
    return true;
}

bool finish_output(output_file& out, std::string& error, failed_output failed)
{
    std::string reason;
    bool ok = std::fflush(out.stream) == 0 && !std::ferror(out.stream);
    if (!ok)
        reason = std::strerror(errno ? errno : EIO);
    // On disk before the rename, so even a crash leaves the old file or the whole new one.
    if (ok && !sync_file(out.stream, reason))
        ok = false;
    if (std::fclose(out.stream) != 0 && ok) {
        ok = false;
        reason = std::strerror(errno);
    }
    out.stream = nullptr;
    if (ok) {
        hold_forced_end();
        const bool renamed = replace_file(out.temp, out.target, reason);
        if (renamed) {
            forget_temp(out.temp);
            out.temp.clear();
        }
        release_forced_end();
        if (renamed)
            return true;
    }
    if (failed == keep_on_failure)
        keep_output(out);
    else
        abandon_output(out);
    error = failure(out.path, reason);
    return false;
}

void keep_output(output_file& out)
{
    if (out.stream) {
        std::fclose(out.stream);
        out.stream = nullptr;
    }
    hold_forced_end();
    forget_temp(out.temp);
    release_forced_end();
}

void abandon_output(output_file& out)
{
    if (out.stream) {
        std::fclose(out.stream);
        out.stream = nullptr;
    }
    if (out.temp.empty())
        return;
    hold_forced_end();
    const int slot = slot_of(out.temp);
    if (slot >= 0) { // only a file this run made and has not renamed
        remove_temp_file(out.temp.c_str());
        remove_made_folders(out.temp.c_str(), temp_made[slot]);
    }
    forget_temp(out.temp);
    release_forced_end();
    out.temp.clear();
}

void note_stdout_failure(int error)
{
    if (stdout_failure == 0)
        stdout_failure = error;
}

int checked_stdout(const char* tool, int status)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    const int e = errno ? errno : stdout_failure;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", tool, e ? std::strerror(e) : "write error");
    return 2;
}
