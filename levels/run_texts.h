// The proven runs in the program: the build turns each levels/runs/NN.keys
// into one entry here (levels/embed_runs.cmake), in the order of the levels.
#pragma once

struct level_run_text {
    int level;        // NN
    const char* text; // the file's whole text
};

extern const level_run_text level_run_texts[];
extern const int level_run_text_count;
