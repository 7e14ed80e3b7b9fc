// boxsim from outside: its command line, exit statuses, the trace and the
// web interface stand-in, driven with the small plug-ins of plugins/.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

// Strips the last path component of BOXSIM_PATH and appends "/..": for "/b/tools/boxsim" it yields
// "/b/tools/..", the folder above the one holding boxsim.
std::string buildDir()
{
    const std::string p = BOXSIM_PATH;
    return p.substr(0, p.rfind('/')) + "/..";
}

// For "list" this gives buildDir() + "/boxsim-test/boxsim-test-list.so".
std::string testPlugin(const char* name)
{
    return buildDir() + "/boxsim-test/boxsim-test-" + name + ".so";
}

// A file that cannot be opened yields an empty string instead of failing the test here.
std::string readFileOrEmpty(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The arguments are taken by value so BOXSIM_PATH can be put in front as the first argument
// without touching the caller's vector.
ProcessResult boxsim(std::vector<std::string> args)
{
    args.insert(args.begin(), BOXSIM_PATH);
    return runProcess(args, 20000);
}

// Keeps only the event names, in trace order, so a whole session can be compared as one sequence.
std::vector<std::string> evs(const std::vector<TraceLine>& trace)
{
    std::vector<std::string> out;
    for (const auto& l : trace)
        out.push_back(l.ev());
    return out;
}

// Every case must end with status 2, a word of its reason on standard error, and no sign on
// standard output that the plug-in ran.
TEST(Boxsim, BadUsageEndsWithStatus2AndTheReason)
{
    TempBoxRoot box;
    box.write("/keys.txt", "ok bogus\n");
    box.write("/notaplugin.so", "plain text");
    const std::string list = testPlugin("list");
    struct Case {
        std::vector<std::string> args;
        const char* reason;  // a word of the message on standard error
    };
    // These cover unknown options, a missing value, bad key names given inline and in a keys file,
    // a missing keys file, a bad clock, plug-ins that cannot be loaded, a root that is not a
    // folder, and no keys at all.
    const Case cases[] = {
        {{"--bogus"}, "unknown option"},
        {{"--keys", "ok", "extra"}, "unknown option"},
        {{"--keys"}, "needs a value"},
        {{"--keys", "ok,down fire", "--plugin", list}, "fire"},
        {{"--keys", "code:", "--plugin", list}, "code:"},
        {{"--keys", "10", "--plugin", list}, "10"},
        {{"--keys-file", box.path("/keys.txt"), "--plugin", list}, "bogus"},
        {{"--keys-file", box.path("/missing.txt"), "--plugin", list}, "keys file"},
        {{"--keys", "ok", "--clock", "soon", "--plugin", list}, "clock"},
        {{"--keys", "ok", "--plugin", box.path("/missing.so")}, "missing.so"},
        {{"--keys", "ok", "--plugin", box.path("/notaplugin.so")}, "notaplugin.so: not a shared object"},
        {{"--keys", "ok", "--plugin", box.root()}, "not a shared object"},
        {{"--keys", "ok", "--plugin", list, "--root", box.path("/missing")}, "missing is not a folder"},
        {{"--keys", "ok", "--plugin", list, "--root", box.path("/keys.txt")}, "keys.txt is not a folder"},
        {{"--plugin", list}, "no keys"},  // no keys, no terminal
    };
    // The arguments joined with spaces label each failure, so a failing case can be told apart.
    for (const Case& c : cases) {
        const ProcessResult r = boxsim(c.args);
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << joined << "\nstderr: " << r.err;
        EXPECT_EQ(r.out.find("test plug-in starts"), std::string::npos) << joined;
        // One line, not the help under it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined << "\nstderr: " << r.err;
        // Together with the newline count, this shows the usage text is not printed on an error.
        EXPECT_EQ(r.err.find("usage:"), std::string::npos) << joined;
    }
    // Errors of the command line itself point to the help.
    for (const char* option : {"--bogus", "--keys"}) {
        const ProcessResult r = boxsim({option});
        EXPECT_NE(r.err.find("see --help"), std::string::npos) << option << ": " << r.err;
    }
}

// --help: one line for each option, saying what it does.
TEST(Boxsim, HelpHasALineForEachOption)
{
    const ProcessResult r = boxsim({"--help"});
    ASSERT_EQ(r.status, 0);
    for (const char* option : {"--root", "--plugin", "--keys", "--keys-file", "--trace", "--clock", "--no-web",
                               "--help"}) {
        // The trailing space keeps "--keys" from matching the start of the "--keys-file" line, and
        // the two leading spaces require the option to begin its own line.
        const std::string start = std::string("\n  ") + option + " ";
        const size_t at = r.out.find(start);
        ASSERT_NE(at, std::string::npos) << option << " has no line of its own in:\n" << r.out;
        // Cut from just after the newline to the next newline. At least four spaces must follow
        // the "  option " prefix, so a line with the bare option name alone fails.
        const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
        // The option, its value's name at most, then a few words.
        EXPECT_GE(std::count(line.begin() + static_cast<long>(start.size()), line.end(), ' '), 4) << line;
    }
}

// A relative --plugin is a file in the working directory, as anywhere on
// the command line, not a name for the library path.
TEST(Boxsim, RelativePluginPathIsTakenFromTheWorkingDirectory)
{
    TempBoxRoot box;
    box.write("/plug.so", readFileOrEmpty(testPlugin("list")));
    // "plug.so" has no slash, so it is found only because the process runs in box.root(), where
    // the copy was written.
    const ProcessResult r =
        runProcess({BOXSIM_PATH, "--plugin", "plug.so", "--keys", "exit", "--no-web"}, 20000, box.root());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("test plug-in starts"), std::string::npos) << r.err;
}

// Key names in any case; the trace names them in lower case.
TEST(Boxsim, KeyNamesAreCaseInsensitive)
{
    const ProcessResult r = boxsim({"--plugin", testPlugin("list"), "--keys", "DOWN Ok CODE:53 Exit", "--trace",
                                    "-", "--no-web"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> keys;
    // Keys that boxsim adds by itself carry the "auto" flag and are skipped, so only the four
    // scripted keys are compared; "CODE:53" must come back as "code:53".
    for (const auto& l : parseTrace(r.out))
        if (l.ev() == "key" && !l.flag("auto"))
            keys.push_back(l.str("key"));
    EXPECT_EQ(keys, std::vector<std::string>({"down", "ok", "code:53", "exit"}));
}

TEST(Boxsim, ScriptedSessionWritesTheTraceAndServesTheWebInterface)
{
    TempBoxRoot box;
    box.makeDir("/var");
    // Commas and spaces both separate keys here: six keys in all, matching the six key events
    // expected below.
    const ProcessResult r = boxsim({"--root", box.root(), "--plugin", testPlugin("list"), "--keys",
                                    "down,ok right ok 5 exit", "--trace", box.path("/trace.jsonl"), "--clock",
                                    "1000000000"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The plug-in's paths were taken in the root, and its clock set.
    const long long clock = std::stoll(box.read("/var/out.txt"));
    EXPECT_GE(clock, 1000000000LL);
    EXPECT_LE(clock, 1000000005LL);
    EXPECT_NE(r.out.find("test plug-in starts"), std::string::npos);
    // The worker echoed the stand-in's answer.
    EXPECT_NE(r.out.find("HTTP/1.0 200"), std::string::npos);

    const auto trace = parseTrace(box.read("/trace.jsonl"));
    EXPECT_EQ(evs(trace),
              std::vector<std::string>({"entry", "current", "entry", "entry", "show", "widget", "widget", "exec", "key",
                                        "current", "key", "box",  "exec",  "key",  "key",   "close",  "hide", "title",
                                        "key",   "key",     "close", "hide", "return", "http"}));
    // The indices follow the plug-in's construction: entry 2 is the second list row (key 12), show
    // 4 carries the window's x of 100, widget 5 is the list (no colour) and widget 6 the red
    // button.
    ASSERT_EQ(trace.size(), 24u);
    EXPECT_EQ(trace[2].str("text"), "caff\xe8 \"quoted\"");
    EXPECT_EQ(trace[2].num("key"), 12);
    EXPECT_EQ(trace[4].num("x"), 100);
    EXPECT_EQ(trace[6].str("colour"), "red");
    EXPECT_TRUE(trace[5].isNull("colour"));
    // The message box opened by OK on the list carries onOk's caption "chosen" and its flags
    // argument 28.
    EXPECT_EQ(trace[11].str("caption"), "chosen");
    EXPECT_EQ(trace[11].num("flags"), 28);
    // The title that follows, "Test list: no", shows that this result 8 was not btYes; the
    // scripted "5" is key 18, not an automatic one.
    EXPECT_EQ(trace[15].num("result"), 8);
    EXPECT_EQ(trace[17].str("title"), "Test list: no");
    EXPECT_EQ(trace[18].str("key"), "5");
    EXPECT_FALSE(trace[18].flag("auto"));
    // The window closes with 1 and plugin_exec returns 0; only then does the http event arrive,
    // last in the trace.
    EXPECT_EQ(trace[20].num("result"), 1);
    EXPECT_EQ(trace[22].num("value"), 0);
    // Sent after plugin_exec returned: boxsim waited for it.
    EXPECT_EQ(trace[23].str("request"), "GET /cgi-bin/testCommand HTTP/1.0\n\n");
}

TEST(Boxsim, TraceOnStandardOutputHoldsOnlyTheTrace)
{
    TempBoxRoot box;
    // The keys file mixes comments, blank lines and runs of spaces; only the four key names may be
    // read from it.
    box.write("/keys", "# choose the second row\ndown ok   # open the box\nok\n\n# and leave\nexit\n");
    const ProcessResult r =
        boxsim({"--plugin", testPlugin("list"), "--keys-file", box.path("/keys"), "--trace", "-", "--no-web"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = parseTrace(r.out);
    ASSERT_FALSE(trace.empty());
    std::vector<std::string> keys;
    for (const auto& l : trace)
        if (l.ev() == "key")
            keys.push_back(l.str("key"));
    // This filter keeps automatic keys too, so the equality also shows that none were added.
    EXPECT_EQ(keys, std::vector<std::string>({"down", "ok", "ok", "exit"}));
    EXPECT_EQ(trace.back().ev(), "return");  // no web stand-in: no http
    // The plug-in's own console lines went to standard error.
    EXPECT_NE(r.err.find("test plug-in starts"), std::string::npos);
}

TEST(Boxsim, KeysRunningOutEndTheSessionAsByExit)
{
    TempBoxRoot box;
    const ProcessResult r = boxsim({"--plugin", testPlugin("list"), "--keys", "ok", "--trace",
                                    box.path("/t.jsonl"), "--no-web"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = parseTrace(box.read("/t.jsonl"));
    std::vector<std::string> seq;
    for (const auto& l : trace)
        if (l.ev() == "key" || l.ev() == "close")
            seq.push_back(l.ev() == "key" ? l.str("key") + (l.flag("auto") ? " auto" : "")
                                          : "close " + std::to_string(l.num("win")) + " " +
                                                std::to_string(l.num("result")));
    // Only "ok" is scripted. Once it runs out, boxsim sends "exit" twice on its own: the first
    // closes window 2 (the message box) with -1, the second closes window 1 (the list) with 1.
    EXPECT_EQ(seq, std::vector<std::string>({"ok", "exit auto", "close 2 -1", "exit auto", "close 1 1"}));
}

TEST(Boxsim, ASessionThatNeverEndsGivesStatus3)
{
    TempBoxRoot box;
    const ProcessResult r =
        boxsim({"--plugin", testPlugin("loop"), "--keys", "ok", "--trace", box.path("/t.jsonl"), "--no-web"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_FALSE(r.err.empty());
    const auto trace = parseTrace(box.read("/t.jsonl"));
    int automatic = 0;
    for (const auto& l : trace)
        automatic += l.ev() == "key" && l.flag("auto");
    // The looping plug-in never returns; exactly 201 automatic keys are sent before boxsim ends
    // with status 3.
    EXPECT_EQ(automatic, 201);
    EXPECT_NE(trace.back().ev(), "return");
}

}  // namespace
