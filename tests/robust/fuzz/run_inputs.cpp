// Runs fuzz inputs through the fuzz target without the fuzzer: every file
// named on the command line, or every file of each directory named. The
// regression tests replay the saved findings with it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

// Reads a whole file; false when it cannot be read.
static bool read_file(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out.clear();
    uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Expands directories into their regular files, sorted by name.
static bool collect(const std::string& path, std::vector<std::string>& files)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        files.push_back(path);
        return true;
    }
    struct dirent** names;
    int n = scandir(path.c_str(), &names, nullptr, alphasort);
    if (n < 0)
        return false;
    for (int i = 0; i < n; ++i) {
        std::string full = path + "/" + names[i]->d_name;
        if (names[i]->d_name[0] != '.' && stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back(full);
        free(names[i]);
    }
    free(names);
    return true;
}

int main(int argc, char** argv)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        if (!collect(argv[i], files)) {
            std::fprintf(stderr, "run_inputs: cannot read %s\n", argv[i]);
            return 2;
        }
    std::vector<uint8_t> data;
    for (const std::string& f : files) {
        if (!read_file(f, data)) {
            std::fprintf(stderr, "run_inputs: cannot read %s\n", f.c_str());
            return 2;
        }
        std::printf("run_inputs: %s (%zu bytes)\n", f.c_str(), data.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::printf("run_inputs: %zu inputs ran\n", files.size());
    return files.empty() ? 1 : 0;
}
