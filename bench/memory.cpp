/*
 * Measures how much memory a capture takes by running this same executable twice under
 * /usr/bin/time -v: once with --capture-only, which captures the tables and prints the bytes its
 * records and texts hold and the size of its fixed objects, and once with --idle, which exits at
 * once and so gives the baseline peak. Each child's peak comes from the "Maximum resident set
 * size" line of the report on its standard error. MeasurePeakMemory fills PeakMemory one step at a
 * time and sets measured only when both peaks were read. Both runs write to the same memory.out
 * and memory.err under the root.
 */
#include "bench/memory.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bareio.h"
#include "bench/benchdata.h"
#include "capture/epgcapture.h"

// Handed to posix_spawn so that the child gets the parent's environment.
extern char** environ;

namespace {

// When this path is missing or not executable, no measurement is made at all.
const char kTimeTool[] = "/usr/bin/time";

// Runs argv with standard output and error into the two files; true when it
// exited with 0.
bool Run(const std::vector<std::string>& args, const std::string& out, const std::string& err)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn does no PATH search, so argv[0] has to be a path; kTimeTool is absolute.
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return false;
    int status = 0;
    // A child that ends by a signal is not WIFEXITED and so counts as a failure.
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

long MaxResidentKb(const std::string& report)
{
    static const char kKey[] = "Maximum resident set size (kbytes):";
    const size_t at = report.find(kKey);
    if (at == std::string::npos)
        return -1;
    // sizeof kKey - 1 steps over the key without its terminating NUL, and strtol skips the blanks
    // before the number: "Maximum resident set size (kbytes): 5120" gives 5120.
    return strtol(report.c_str() + at + sizeof kKey - 1, nullptr, 10);
}

std::string SelfPath()
{
    char buf[4096];
    // readlink does not terminate the string, so one byte is kept free for the NUL.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    buf[n] = '\0';
    return buf;
}

}  // namespace

int CaptureOnly(const std::string& root, long clock)
{
    UseBenchRoot(root, clock);
    BenchReporter reporter;
    std::unique_ptr<EpgCapture> reader(new EpgCapture(reporter));
    if (!CaptureTables(*reader))
        return 1;
    const CaptureData& cap = reader->capture();
    // The count is widened to long long before multiplying, so a large capture cannot overflow
    // int.
    long long held = static_cast<long long>(cap.titleCount()) * static_cast<long long>(sizeof(TitleRecord));
    for (int i = 0; i < cap.summaryCount; ++i)
        held += static_cast<long long>(sizeof(SummaryRecord) + strlen(cap.summaries[i]->text.get()) + 1);
    // The part that does not grow with the stream: the reader object and its capture data.
    const long long fixed = static_cast<long long>(sizeof(EpgCapture) + sizeof(CaptureData));
    // This exact format is what MeasurePeakMemory reads back with sscanf.
    printf("held %lld fixed %lld\n", held, fixed);
    return 0;
}

PeakMemory MeasurePeakMemory(const std::string& root, long clock)
{
    PeakMemory m;
    const std::string self = SelfPath();
    if (self.empty() || access(kTimeTool, X_OK) != 0)
        return m;
    const std::string out = root + "/memory.out", err = root + "/memory.err";
    if (!Run({kTimeTool, "-v", self, "--capture-only", "--root", root, "--clock", std::to_string(clock)}, out,
             err))
        return m;
    m.captureKb = MaxResidentKb(ReadWholeFile(err));
    // When both numbers are not read, captureKb is already set but measured stays false.
    if (sscanf(ReadWholeFile(out).c_str(), "held %lld fixed %lld", &m.heldBytes, &m.fixedBytes) != 2)
        return m;
    // Overwrites the same out and err files; the idle peak is the cost of only loading this
    // program.
    if (!Run({kTimeTool, "-v", self, "--idle"}, out, err))
        return m;
    m.idleKb = MaxResidentKb(ReadWholeFile(err));
    // MaxResidentKb gives -1 when the key is missing, so both peaks must be positive.
    m.measured = m.captureKb > 0 && m.idleKb > 0;
    return m;
}
