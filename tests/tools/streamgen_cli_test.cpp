// udovor-streamgen's command line on descriptions it must refuse: one line
// that names the cause, with the file's bytes escaped, and no stream.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "tests/support/process.h"

#ifdef STREAMGEN_PATH

namespace {

// Each test gets its own directory, created by mkdtemp from the template and removed with rm -rf
// when the fixture is destroyed; if mkdtemp fails, dir_ stays empty and Path then gives names
// directly under /.
class StreamgenRefuses : public ::testing::Test {
protected:
    StreamgenRefuses()
    {
        // mkdtemp replaces the X characters in place, so the template must be a writable array,
        // and dir_ copies it only after the call.
        char name[] = "/tmp/udovor-streamgen-XXXXXX";
        dir_ = mkdtemp(name) ? name : "";
    }
    ~StreamgenRefuses() override { runProcess({"/bin/rm", "-rf", dir_}); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const
    {
        // Binary mode writes the bytes unchanged; the temporary stream is flushed and closed at
        // the end of this statement.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    std::string dir_;
};

}  // namespace

TEST_F(StreamgenRefuses, BadDescriptionsInOneLineAndNoStream)
{
    // Passing the length keeps the embedded NUL byte, where the literal would otherwise end.
    Write("binary.txt", std::string("\x47\x40\x14\x1b[2J\xff\xfe\x00tot\n", 13));
    Write("empty.txt", "");
    Write("themes.txt", "# themes only\ntheme 0x00 Film\n");
    Write("utf8.txt", "canal\xc3\xa8 4101 Uno\n");
    // A directory under a description's name, so reading it fails with the system's "Is a
    // directory" text.
    mkdir(Path("folder.txt").c_str(), 0755);
    struct Case {
        const char* file;
        std::string says;
    } cases[] = {
        {"binary.txt", "unknown keyword \"G@\\x14\\x1B[2J\\xFF\\xFE\\x00tot\""},
        {"empty.txt", "empty.txt: no channel line"},
        {"themes.txt", "themes.txt: no channel line"},
        {"utf8.txt", "unknown keyword \"canal\xc3\xa8\""},
        {"folder.txt", "cannot read " + Path("folder.txt") + ": Is a directory"},
    };
    for (const Case& c : cases) {
        const std::string out = Path("out.ts");
        ProcessResult r = runProcess({STREAMGEN_PATH, "--describe", Path(c.file), "-o", out});
        EXPECT_EQ(r.status, 1) << c.file << ": " << r.err;
        // Exactly one line feed: the refusal is a single line, and a raw line feed from the file's
        // bytes would add another.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.file << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": " << r.err;
        // ESC, NUL and 0xFF all occur in binary.txt; none may reach stderr raw, so the tool must
        // print them as the escapes the cases expect.
        EXPECT_TRUE(std::none_of(r.err.begin(), r.err.end(),
                                 [](char ch) { return ch == '\x1b' || ch == '\0' || ch == '\xff'; }))
            << c.file << ": raw bytes on the terminal";
        // access with F_OK fails when out.ts does not exist; every case is refused, so it must
        // never appear.
        EXPECT_NE(access(out.c_str(), F_OK), 0) << c.file << ": a stream was written";
    }
}

#endif
