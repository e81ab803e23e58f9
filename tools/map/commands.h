// The map tool's commands. Each returns the process exit code and prints its
// results on stdout, progress and errors on stderr.
#pragma once

#include "generator/generate.h"

// The playable map for a seed: caves, chambers, passages, vantors. 0 when
// written, 1 when it could not be.
int generate_command(const generate_options& opt);

// A report on any file: 0 when the game would load it fully, 1 otherwise.
int info_command(const char* path);

// A PNG picture of a map. 0 when written, 1 when not (also when the picture
// would be written over the map itself).
int preview_command(const char* path, const char* png, int scale);

// A map from a picture. 0 when written and playable, 1 when nothing was
// written (no vantor, more than 99, an output refused), 3 when written with
// places the ship cannot reach (without --carve) or open cells on the grid's edge.
int draw_command(const char* png, const char* out, bool carve);

// The levels, one line each: number, name in quotes, par in steps ("-"
// without a run), vantors, enemy bases. 0.
int levels_command();

// Level n's proven run written to out. 0 when written, 1 when the build has
// no run for it or it could not be written.
int level_run_command(int n, const char* out);

// Level n's map written to out as a map file, the line on stderr saying that
// its bases are not in it. 0 when written, 1 when not.
int generate_level_command(int n, const char* out, int threads);
