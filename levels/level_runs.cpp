// Each level's proven run, as the build embedded it (none in the page's
// build), and its par: the steps its last line "# P steps" gives, kept in
// every program.
#include "levels/levels.h"

#include "levels/run_texts.h"

static const level_run_text* run_entry(int n)
{
    for (int i = 0; i < level_run_text_count; ++i)
        if (level_run_texts[i].level == n && find_level(n))
            return &level_run_texts[i];
    return nullptr;
}

const char* level_run(int n)
{
    const level_run_text* entry = run_entry(n);
    return entry ? entry->text : nullptr;
}

long long level_par(int n)
{
    const level_run_text* entry = run_entry(n);
    return entry ? entry->par : -1;
}
