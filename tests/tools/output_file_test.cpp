// The tools' output rule on its own: a file replaced only when complete and
// keeping its permissions, a new one with the umask's, an abandoned output
// leaving the target and the folder as they were, and the folders made for
// an output kept only when it is written.
#include "system/output_file.h"

#include "tests/common/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct OutputFile : testing::Test {
    scratch_dir scratch{"output-test"};

    static mode_t mode_of(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

TEST_F(OutputFile, TheTargetChangesOnlyWhenTheOutputIsFinished)
{
    const std::string target = scratch.path("t.txt");
    { std::ofstream(target) << "old"; }
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    output_file out;
    std::string error;
    ASSERT_TRUE(begin_output(target.c_str(), out, error)) << error;
    std::fputs("new", out.stream);
    std::fflush(out.stream);
    EXPECT_EQ(bytes_of(target), "old") << "not yet";
    EXPECT_EQ(names_in(scratch.dir).size(), 2u) << "the temporary file beside it";
    ASSERT_TRUE(finish_output(out, error)) << error;
    EXPECT_EQ(bytes_of(target), "new");
    EXPECT_EQ(mode_of(target), 0640u) << "a file replaced keeps its permissions";
    EXPECT_EQ(names_in(scratch.dir).size(), 1u);

    ASSERT_TRUE(begin_output(target.c_str(), out, error)) << error;
    std::fputs("abandoned", out.stream);
    abandon_output(out);
    EXPECT_EQ(bytes_of(target), "new");
    EXPECT_EQ(names_in(scratch.dir).size(), 1u) << "the temporary file is removed";
}

TEST_F(OutputFile, ANewFileHasThePermissionsTheUmaskAllows)
{
    const mode_t old_mask = umask(027);
    const std::string target = scratch.path("new.txt");
    output_file out;
    std::string error;
    const bool begun = begin_output(target.c_str(), out, error);
    const bool finished = begun && finish_output(out, error);
    umask(old_mask);
    ASSERT_TRUE(finished) << error;
    EXPECT_EQ(mode_of(target), 0640u);
}

// Any name a file may have can be written, the longest ones too: the
// temporary file's name, which adds to the target's, stays within the limit.
TEST_F(OutputFile, NamesUpToTheLongestAreWritten)
{
    for (std::size_t length : {1u, 243u, 244u, 255u}) {
        SCOPED_TRACE(length);
        const std::string target = scratch.path(std::string(length, 'n'));
        output_file out;
        std::string error;
        ASSERT_TRUE(begin_output(target.c_str(), out, error)) << error;
        std::fputs("whole", out.stream);
        ASSERT_TRUE(finish_output(out, error)) << error;
        EXPECT_EQ(bytes_of(target), "whole");
        EXPECT_EQ(names_in(scratch.dir), std::vector<std::string>{std::string(length, 'n')});
        ASSERT_EQ(unlink(target.c_str()), 0);
    }
}

// Folders made for an output stay when it is written and go when it is not,
// down to the ones that were there before; a name that can be no file is
// refused before any folder is made.
TEST_F(OutputFile, FoldersMadeForAnOutputStayOnlyWhenItIsWritten)
{
    const struct {
        const char* there; // a folder there before, or ""
        const char* target;
    } cases[] = {{"", "a/b/c/t"}, {"there", "there/new/t"}, {"", "d//e/t"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].target);
        const std::string box = scratch.path("case-" + std::to_string(i));
        ASSERT_EQ(mkdir(box.c_str(), 0755), 0);
        std::vector<std::string> before;
        if (*cases[i].there) {
            ASSERT_EQ(mkdir((box + "/" + cases[i].there).c_str(), 0755), 0);
            before.push_back(cases[i].there);
        }
        const std::string target = box + "/" + cases[i].target;
        output_file out;
        std::string error;
        ASSERT_TRUE(begin_output(target.c_str(), out, error, make_missing_folders)) << error;
        EXPECT_EQ(kind(target.substr(0, target.rfind('/'))), 'd');
        abandon_output(out);
        EXPECT_EQ(names_in(box), before);
        if (*cases[i].there) {
            EXPECT_TRUE(names_in(box + "/" + cases[i].there).empty());
        }

        ASSERT_TRUE(begin_output(target.c_str(), out, error, make_missing_folders)) << error;
        std::fputs("whole", out.stream);
        ASSERT_TRUE(finish_output(out, error)) << error;
        EXPECT_EQ(bytes_of(target), "whole");
    }
    for (const std::string name : {"", "f/", "f/.", "f/.."}) {
        SCOPED_TRACE(name);
        output_file out;
        std::string error;
        const std::string target = name.empty() ? name : scratch.path(name);
        EXPECT_FALSE(begin_output(target.c_str(), out, error, make_missing_folders));
        EXPECT_NE(error.find(": no file name"), std::string::npos) << error;
        EXPECT_EQ(kind(scratch.path("f")), '-');
    }
}

} // namespace
