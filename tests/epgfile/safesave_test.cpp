// The safe save on what an output can be: a new file, a file with its own
// mode, a link, a device node and a FIFO of the test's own, a folder that
// is not there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "epgfile/safesave.h"
#include "tests/xmltv/xmltv_support.h"

namespace {

// Saves the text to path: 0 or the error number.
int Save(const std::string& path, const std::string& text)
{
    SafeSave save;
    int e = save.Open(path);
    if (e)
        return e;
    if (fwrite(text.data(), 1, text.size(), save.file()) != text.size())
        return EIO;
    return save.Commit();
}

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// What waits in a FIFO opened without blocking; closes it.
std::string Drain(int fd)
{
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

class SafeSaveTest : public ::testing::Test {
protected:
    TempDir dir;
};

// A replaced file keeps its mode; a new one gets 0666 under the umask.
TEST_F(SafeSaveTest, ARegularFileIsReplacedAndKeepsItsMode)
{
    const mode_t umaskWas = umask(022);
    struct Case {
        const char* name;
        mode_t mode;  // 0: no earlier file
        mode_t want;
    } cases[] = {{"new.dat", 0, 0644}, {"shared.dat", 0644, 0644}, {"private.dat", 0600, 0600}, {"odd.dat", 0640, 0640}};
    for (const Case& c : cases) {
        const std::string path = dir / c.name;
        if (c.mode) {
            WriteAll(path, "the old guide\n");
            ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        }
        ASSERT_EQ(Save(path, "the new guide\n"), 0) << c.name;
        EXPECT_EQ(ReadAll(path), "the new guide\n") << c.name;
        EXPECT_TRUE(S_ISREG(ModeOf(path))) << c.name;
        EXPECT_EQ(ModeOf(path) & 07777, c.want) << c.name;
        EXPECT_FALSE(Exists(path + ".tmp")) << c.name;
    }
    umask(umaskWas);
}

TEST_F(SafeSaveTest, ALinkIsFollowedAndKept)
{
    ASSERT_EQ(mkdir((dir / "data").c_str(), 0755), 0);
    const std::string target = dir / "data/guide.dat";
    WriteAll(target, "old\n");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    // A relative link, read from its own folder, and a link to that link.
    ASSERT_EQ(symlink("data/guide.dat", (dir / "link.dat").c_str()), 0);
    ASSERT_EQ(symlink((dir / "link.dat").c_str(), (dir / "link2.dat").c_str()), 0);
    EXPECT_EQ(SafeSaveTempName(dir / "link2.dat"), target + ".tmp");

    ASSERT_EQ(Save(dir / "link2.dat", "new\n"), 0);
    EXPECT_TRUE(S_ISLNK(ModeOf(dir / "link.dat")));
    EXPECT_TRUE(S_ISLNK(ModeOf(dir / "link2.dat")));
    EXPECT_EQ(ReadAll(target), "new\n");
    EXPECT_EQ(ModeOf(target) & 07777, 0600u);
    EXPECT_FALSE(Exists(target + ".tmp"));
    EXPECT_FALSE(Exists(dir / "link2.dat.tmp"));

    // A dangling link: its target is made.
    ASSERT_EQ(symlink("data/made.dat", (dir / "dangling.dat").c_str()), 0);
    ASSERT_EQ(Save(dir / "dangling.dat", "made\n"), 0);
    EXPECT_TRUE(S_ISLNK(ModeOf(dir / "dangling.dat")));
    EXPECT_EQ(ReadAll(dir / "data/made.dat"), "made\n");
}

// The test's own null device (a FIFO where mknod is refused) stays what it
// was: written in place, never renamed over.
TEST_F(SafeSaveTest, ADeviceNodeIsWrittenInPlace)
{
    const std::string null = dir / "null";
    const bool device = mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!device) {
        ASSERT_EQ(mkfifo(null.c_str(), 0666), 0) << strerror(errno);
    }
    // Opened for reading and writing, a FIFO neither blocks the save nor
    // loses its bytes.
    int keep = device ? -1 : open(null.c_str(), O_RDWR | O_NONBLOCK);
    const mode_t before = ModeOf(null);
    EXPECT_EQ(SafeSaveTempName(null), "");

    ASSERT_EQ(Save(null, "into the node\n"), 0);
    EXPECT_EQ(ModeOf(null), before);
    EXPECT_FALSE(Exists(null + ".tmp"));
    if (device) {
        struct stat st;
        ASSERT_EQ(stat(null.c_str(), &st), 0);
        EXPECT_EQ(st.st_rdev, makedev(1, 3));
    } else {
        EXPECT_EQ(Drain(keep), "into the node\n");
    }
}

TEST_F(SafeSaveTest, AFifoIsWrittenInPlace)
{
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int keep = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(keep, 0);
    ASSERT_EQ(symlink("fifo", (dir / "to-fifo").c_str()), 0);
    ASSERT_EQ(Save(dir / "to-fifo", "through a link\n"), 0);
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_TRUE(S_ISLNK(ModeOf(dir / "to-fifo")));
    EXPECT_EQ(Drain(keep), "through a link\n");
}

TEST_F(SafeSaveTest, AFailureLeavesTheEarlierFileAndNoTemporary)
{
    const std::string path = dir / "guide.dat";
    WriteAll(path, "old\n");
    {
        SafeSave save;
        ASSERT_EQ(save.Open(path), 0);
        fputs("half", save.file());
        // Dropped without a commit: as after a failed write.
    }
    EXPECT_EQ(ReadAll(path), "old\n");
    EXPECT_FALSE(Exists(path + ".tmp"));
    {
        SafeSave save;
        ASSERT_EQ(save.Open(path), 0);
        fputs("half", save.file());
        std::string error;
        EXPECT_FALSE(save.Finish(ENOSPC, "guide.dat", &error));
        EXPECT_EQ(error, std::string("guide.dat: ") + strerror(ENOSPC));
    }
    EXPECT_EQ(ReadAll(path), "old\n");
    EXPECT_FALSE(Exists(path + ".tmp"));

    // A folder that is not there: the error is the system's, and the text
    // names the output as given, never the temporary file.
    const std::string missing = dir / "nodir/guide.dat";
    SafeSave save;
    const int e = save.Open(missing);
    EXPECT_EQ(e, ENOENT);
    EXPECT_EQ(SaveErrorText(missing, e), missing + ": " + strerror(ENOENT));
    EXPECT_EQ(save.Commit(), EBADF);
}

TEST_F(SafeSaveTest, DashIsStandardOutputOnlyWhereAllowed)
{
    SafeSave out;
    ASSERT_EQ(out.Open("-", SafeSave::kDashIsStdout), 0);
    EXPECT_EQ(out.file(), stdout);
    EXPECT_EQ(out.Commit(), 0);
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1) << "standard output stays open";

    // Elsewhere "-" is a file name like any other.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(Save("-", "a file\n"), 0);
    EXPECT_EQ(chdir(cwd), 0);
    EXPECT_EQ(ReadAll(dir / "-"), "a file\n");
}

}  // namespace
