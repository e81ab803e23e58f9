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

// Remembers path as an input of the run (by device and inode), when it exists.
void note_input(const char* path);

// Why path may not be written (not a regular file, the same file as an
// input, a link to nothing), or an empty string when it may.
std::string output_refusal(const char* path);

// Why the outputs of one run may not all be written, before any is begun: the
// output_refusal of one, a folder that is not there, or two naming the same
// file (also through links or another name). "cannot write <path>: <reason>",
// or an empty string when they may.
std::string refuse_outputs(const std::vector<std::string>& paths);

// Starts writing path: checks it as output_refusal does and creates the
// temporary file in the target's folder. False with "cannot write <path>:
// <reason>" in error when it cannot.
bool begin_output(const char* path, output_file& out, std::string& error);

// Flushes, syncs and closes the temporary file and renames it over the
// target. On failure removes the temporary file, leaves the target as it was
// and returns false with "cannot write <path>: <reason>" in error.
bool finish_output(output_file& out, std::string& error);

// Closes and removes the temporary file of an output that is not wanted.
void abandon_output(output_file& out);

// status, unless what was printed on standard output could not all be
// written: then a line on stderr naming tool and the reason, and 2.
int checked_stdout(const char* tool, int status);
