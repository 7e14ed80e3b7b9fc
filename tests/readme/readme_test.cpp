// The README's commands, verbatim, as a new user runs them after the set-up
// it names: every shell block of README.md (indented, or fenced as sh,
// shell, bash or console) runs in a fresh clone (a git repository of the
// source's files), with `build` this build tree, in the order of the
// README, in one shell. The set-up blocks themselves (make ...) are what
// built this tree and are not run again. Every XMLTV document the commands
// leave is checked as a person would load it, and the clone's `git status`
// must be clean afterwards: what the commands write is ignored by git.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/xmltvcheck.h"

namespace {

const char kGit[] = "/usr/bin/git";
const char kTvValidate[] = "/usr/bin/tv_validate_file";
const char kXmltvDtd[] = "/usr/share/xmltv/xmltv.dtd";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Block {
    int line = 0;  // of its first command, 1-based
    std::string text;
};

bool Blank(const std::string& s)
{
    return s.find_first_not_of(" \t\r") == std::string::npos;
}

// The shell blocks of a Markdown text.
std::vector<Block> ShellBlocks(const std::string& markdown)
{
    std::vector<std::string> lines;
    std::istringstream in(markdown);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::vector<Block> blocks;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.compare(0, 3, "```") == 0) {
            std::string info = l.substr(3);
            info = info.substr(0, info.find_first_of(" \t{"));
            const bool shell = info == "sh" || info == "shell" || info == "bash" || info == "console";
            Block b;
            b.line = static_cast<int>(i) + 2;
            for (++i; i < lines.size() && lines[i].compare(0, 3, "```") != 0; ++i)
                b.text += lines[i] + "\n";
            if (shell)
                blocks.push_back(b);
            continue;
        }
        // An indented block starts after a blank line.
        if (l.compare(0, 4, "    ") == 0 && !Blank(l) && i > 0 && Blank(lines[i - 1])) {
            Block b;
            b.line = static_cast<int>(i) + 1;
            for (; i < lines.size() && (lines[i].compare(0, 4, "    ") == 0 || Blank(lines[i])); ++i)
                b.text += (Blank(lines[i]) ? std::string() : lines[i].substr(4)) + "\n";
            --i;
            blocks.push_back(b);
        }
    }
    return blocks;
}

// The set-up commands: every command of the block is a make.
bool SetUpOnly(const Block& b)
{
    std::istringstream in(b.text);
    for (std::string l; std::getline(in, l);) {
        const size_t first = l.find_first_not_of(" \t");
        if (first == std::string::npos || l[first] == '#')
            continue;
        if (l.compare(first, 5, "make ") != 0 && l.substr(first) != "make")
            return false;
    }
    return true;
}

std::vector<std::string> FilesEndingIn(const std::string& dir, const std::string& suffix)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    return out;
}

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/udovor-readme-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "";
    }
    ~TempFolder()
    {
        if (!path_.empty())
            runProcess({"/bin/rm", "-rf", path_});
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

TEST(Readme, BlocksAreFoundAsWritten)
{
    const std::string md =
        "# Title\n\n    make demo\n    make check\n\ntext\n\n```\nscreen picture\n```\n\n"
        "```sh\necho fenced\n```\n\n- item\n  continued\n\n    a=1\n\n    echo $a indented\ntext\n";
    const std::vector<Block> blocks = ShellBlocks(md);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_TRUE(SetUpOnly(blocks[0]));
    EXPECT_EQ(blocks[1].text, "echo fenced\n");
    EXPECT_EQ(blocks[1].line, 13);
    EXPECT_FALSE(SetUpOnly(blocks[1]));
    EXPECT_EQ(blocks[2].text, "a=1\n\necho $a indented\n");
    EXPECT_EQ(blocks[2].line, 19);
}

TEST(Readme, EveryCommandRunsVerbatim)
{
    if (const char* emulator = getenv("UDOVOR_TEST_EMULATOR"))
        if (*emulator)
            GTEST_SKIP() << "the README's commands run on the build machine";
#ifdef UDOVOR_TOOL_NOT_BUILT
    GTEST_SKIP() << UDOVOR_TOOL_NOT_BUILT " is not built here";
#endif
    const std::string readme = ReadAll(std::string(UDOVOR_SOURCE_DIR) + "/README.md");
    ASSERT_FALSE(readme.empty());
    TempFolder dir;
    ASSERT_FALSE(dir.path().empty());
    // The clone: the source's files (tracked, and new ones git would add)
    // committed in a repository of its own, with `build` this tree, which
    // git ignores as it ignores a clone's build folder.
    if (access(kGit, X_OK) != 0)
        GTEST_SKIP() << "git is missing (make deps installs it): no clone to run the README in";
    const std::string clone = dir.path();
    const ProcessResult copy = runProcess(
        {"/bin/sh", "-euc",
         "cd \"$1\"; git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -p -t \"$2\"; "
         "cd \"$2\"; git init -q; echo /build >> .git/info/exclude; git add -A; "
         "git -c user.name=readme -c user.email=readme@example.invalid commit -qm clone",
         "clone", UDOVOR_SOURCE_DIR, clone},
        120000);
    ASSERT_EQ(copy.status, 0) << copy.out << copy.err;
    ASSERT_EQ(symlink(UDOVOR_BINARY_DIR, (clone + "/build").c_str()), 0);

    // One shell, as in the terminal of a person who follows the README: a
    // variable set in one block is there in the next. Each block tells its
    // line on standard error first, so that a failure names it.
    const std::string mark = "@@ README.md line ";
    std::string script;
    int blocks = 0;
    for (const Block& b : ShellBlocks(readme)) {
        if (SetUpOnly(b))
            continue;
        ++blocks;
        script += "echo '" + mark + std::to_string(b.line) + "' >&2\n" + b.text + "\n";
    }
    ASSERT_GT(blocks, 0) << "no command block found in README.md";
    const ProcessResult r = runProcess({"/bin/sh", "-euc", script}, 300000, dir.path());
    const size_t at = r.err.rfind(mark);
    const std::string where = at == std::string::npos ? "?" : r.err.substr(at + mark.size(), r.err.find('\n', at) - at - mark.size());
    ASSERT_EQ(r.status, 0) << "the block at README.md line " << where << " failed\nstdout:\n"
                           << r.out << "stderr:\n" << r.err;
    EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;

    const ProcessResult status = runProcess({kGit, "-C", clone, "status", "--porcelain", "--untracked-files=all"});
    ASSERT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out, "") << "the README's commands leave files that git does not ignore";

    std::vector<std::string> xmls = FilesEndingIn(clone, ".xml"), scratch = FilesEndingIn(clone + "/scratch", ".xml");
    xmls.insert(xmls.end(), scratch.begin(), scratch.end());
    EXPECT_FALSE(xmls.empty()) << "the README's commands write no XMLTV";
    for (const std::string& xml : xmls) {
        SCOPED_TRACE(xml);
        std::vector<XmltvProgramme> programmes;
        ASSERT_TRUE(ReadXmltvProgrammes(ReadAll(xml), &programmes));
        EXPECT_FALSE(programmes.empty());
        EXPECT_EQ(XmltvOverlaps(programmes), "");
        if (access(kTvValidate, X_OK) == 0 && access(kXmltvDtd, R_OK) == 0) {
            const ProcessResult v = runProcess({kTvValidate, "--dtd-file", kXmltvDtd, xml}, 120000);
            EXPECT_EQ(v.status, 0) << v.out << v.err;
        }
    }
}
