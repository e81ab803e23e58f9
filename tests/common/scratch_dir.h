// The tests' scratch folder: made under /tmp when the object is made, removed
// with everything in it when it goes (a folder left behind fails the test);
// a file's bytes read whole (file_bytes.h), a folder's names listed, what lies at a path.
#pragma once

#include "tests/common/file_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <vector>

struct scratch_dir {
    std::string dir; // /tmp/vantor-<tag>-XXXXXX, made unique by mkdtemp

    explicit scratch_dir(const std::string& tag)
    {
        std::string name = "/tmp/vantor-" + tag + "-XXXXXX";
        if (!mkdtemp(name.data()))
            throw std::runtime_error("cannot make a scratch folder " + name + ": " + std::strerror(errno));
        dir = name;
    }
    ~scratch_dir()
    {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
        if (error)
            ADD_FAILURE() << "cannot remove the scratch folder " << dir << ": " << error.message();
    }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    // The path of name inside the folder.
    std::string path(const std::string& name) const { return dir + "/" + name; }
};


// The names in folder ("." and ".." left out), sorted; none when it cannot be read.
inline std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What lies at path, by lstat: 'f' regular file, 'p' FIFO, 'd' folder, 'c'
// character device, 'l' symbolic link, '-' nothing, '?' anything else.
inline char kind(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return '-';
    return S_ISREG(st.st_mode) ? 'f' : S_ISFIFO(st.st_mode) ? 'p' : S_ISDIR(st.st_mode) ? 'd'
         : S_ISCHR(st.st_mode) ? 'c' : S_ISLNK(st.st_mode) ? 'l' : '?';
}
