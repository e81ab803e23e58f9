// Every file the tools write goes through here: a temporary file beside the
// target, renamed over it only when complete and removed on any failure or on
// a fatal signal; targets that are not regular files, or that are an input of
// the run, are refused. Also the check of standard output at the end of a run.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// An output being written. stream is open on the temporary file until
// finish_output or abandon_output.
struct output_file {
    std::string path;   // as given, for messages
    std::string target; // the file replaced: the path given, or where its symbolic links lead
    std::string temp;   // the temporary file beside target
    std::FILE* stream = nullptr;
};

// Makes sure descriptors 0, 1 and 2 are open (a closed one gets /dev/null,
// read-only, so writes to it fail and are reported), then sets the handlers
// that remove the run's temporary files on SIGINT, SIGTERM, SIGHUP, SIGPIPE
// and SIGXFSZ before the signal ends the process. A signal ignored at start
// stays ignored. Call once at the start of main.
void prepare_outputs();

// For a program that keeps its own signal handling (the desktop game, POSIX
// only): the run's temporary files are removed when a box ended from outside
// ends it.
void remove_outputs_at_exit_during_box();

// Remembers path as an input of the run (by device and inode), when it exists.
void note_input(const char* path);

// Why path names no file whatever the disk holds: it is empty, or it ends
// in a folder's name (a separator, "." or ".."). "no file name", or an empty
// string when it names one.
std::string output_name_refusal(const char* path);

// Why path may not be written (its output_name_refusal, not a regular file,
// the same file as an input, a link to nothing), or an empty string when it may.
std::string output_refusal(const char* path);

// What an output does with a folder of its path that is not there: refuses
// it, or makes it (and removes it again when the output is not written).
enum missing_folders { refuse_missing_folders, make_missing_folders };

// Why the outputs of one run may not all be written, before any is begun: the
// output_refusal of one, a folder that is not there (with
// make_missing_folders: a file where a folder would be made), or two naming
// the same file (also through links or another name). "cannot write <path>:
// <reason>", or an empty string when they may.
std::string refuse_outputs(const std::vector<std::string>& paths, missing_folders folders = refuse_missing_folders);

// Starts writing path: checks it as output_refusal does, makes the target's
// missing folders when asked to, and creates the temporary file in the
// target's folder. False with "cannot write <path>: <reason>" in error when
// it cannot; no folder made for it is left then.
bool begin_output(const char* path, output_file& out, std::string& error,
                  missing_folders folders = refuse_missing_folders);

// What finish_output does with the temporary file when it fails.
enum failed_output { remove_on_failure, keep_on_failure };

// Flushes, syncs and closes the temporary file and renames it over the
// target. On failure removes the temporary file and the folders made for it
// (or keeps it, as written so far), leaves the target as it was and returns
// false with "cannot write <path>: <reason>" in error.
bool finish_output(output_file& out, std::string& error, failed_output failed = remove_on_failure);

// Closes and removes the temporary file of an output that is not wanted, and
// the folders begin_output made for it.
void abandon_output(output_file& out);

// Closes the temporary file of an output that failed on the way and leaves it
// on the disk with what was written, for whoever wants it; no clean-up
// removes it any more.
void keep_output(output_file& out);

// The reason of an error of begin_output or finish_output for path: what
// follows "cannot write <path>: ".
std::string output_reason(const std::string& error, const char* path);

// True when a and b name the same file: the same existing file (also through
// links or another name), or the same name in the same folder.
bool same_file_place(const char* a, const char* b);

// Remembers the reason (errno's value) of a write onto standard output that
// failed, for checked_stdout's line when nothing is left to flush; the first
// one counts.
void note_stdout_failure(int error);

// status, unless what was printed on standard output could not all be
// written: then a line on stderr naming tool and the reason, and 2.
int checked_stdout(const char* tool, int status);
