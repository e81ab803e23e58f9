// Each level's proven run, as the build embedded it, and its par: the steps
// its last line "# P steps" gives.
#include "levels/levels.h"

#include "levels/run_texts.h"

#include <cstdlib>
#include <cstring>

const char* level_run(int n)
{
    for (int i = 0; i < level_run_text_count; ++i)
        if (level_run_texts[i].level == n && find_level(n))
            return level_run_texts[i].text;
    return nullptr;
}

long long level_par(int n)
{
    const char* text = level_run(n);
    if (!text)
        return -1;
    // The last line that is not empty.
    const char* end = text + std::strlen(text);
    while (end > text && (end[-1] == '\n' || end[-1] == '\r'))
        --end;
    const char* begin = end;
    while (begin > text && begin[-1] != '\n')
        --begin;
    const std::string last(begin, end);
    if (last.rfind("# ", 0) != 0 || last.size() < 9 || last.compare(last.size() - 6, 6, " steps") != 0)
        return -1;
    const std::string digits = last.substr(2, last.size() - 8);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 10)
        return -1;
    return std::strtoll(digits.c_str(), nullptr, 10);
}
