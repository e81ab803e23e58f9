// The proven runs in the program: the build turns each levels/runs/NN.keys
// into one entry here (levels/embed_runs.cmake), in the order of the levels:
// its par in every program, its text in the native ones (the page's build
// holds none and fetches runs/NN.keys when a run is watched).
#pragma once

struct level_run_text {
    int level;        // NN
    long long par;    // P of the file's last line "# P steps"; -1 when it is not one
    const char* text; // the file's whole text; null in the page's build
};

extern const level_run_text level_run_texts[];
extern const int level_run_text_count;
