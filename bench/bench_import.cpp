// xmltv2epg on a week of a large XMLTV guide (200 channels, 7 days, some
// 50000 programmes, about 40 MB in the style of the web grabbers), beside a
// bare `xmllint --stream` of the same file; and its peak memory beside the
// same conversion of one day, which must not be much smaller. Both are
// child processes, measured alike: CPU time (user and system, from wait4)
// as the time of the row, wall clock and peak resident set (from
// /usr/bin/time) as counters.
#include <benchmark/benchmark.h>

#ifdef XMLTV2EPG_BENCH_PATH

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

const long kGuideStart = 1715724000;  // 2024-05-14 22:00 UTC, the clock of the runs
const int kChannels = 200;

struct Guides {
    std::string dir, week, day;
    long weekProgrammes = 0, dayProgrammes = 0;
};

void Stamp(char* out, size_t size, long t)
{
    time_t tt = t;
    struct tm bd;
    gmtime_r(&tt, &bd);
    strftime(out, size, "%Y%m%d%H%M%S +0000", &bd);
}

// 200 channels of programmes of 20 to 60 minutes from an hour before the
// clock, with the elements a web grabber writes. The programmes' count.
long WriteGuide(const std::string& path, int days)
{
    FILE* f = fopen(path.c_str(), "w");
    if (!f)
        return 0;
    fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"udovor bench\">\n", f);
    for (int c = 0; c < kChannels; ++c)
        fprintf(f,
                "  <channel id=\"ch%d.bench.example\"><display-name lang=\"it\">Canale %d</display-name>"
                "<icon src=\"https://logos.example/%d.png\"/></channel>\n",
                c, c, c);
    const char* desc =
        "Un commissario indaga su un furto misterioso avvenuto durante la festa del patrono; "
        "la squadra di casa affronta la capolista in una partita decisiva per la stagione. "
        "Il documentario racconta la vita del fiume dalla sorgente al mare. ";
    long count = 0;
    char start[32], stop[32];
    for (int c = 0; c < kChannels; ++c) {
        int i = 0;
        for (long t = kGuideStart - 3600; t < kGuideStart + days * 86400L; ++i) {
            const long d = 1200 + ((c * 7 + i * 13) % 5) * 600;
            Stamp(start, sizeof start, t);
            Stamp(stop, sizeof stop, t + d);
            fprintf(f,
                    "  <programme start=\"%s\" stop=\"%s\" channel=\"ch%d.bench.example\">\n"
                    "    <title lang=\"it\">Programma %d-%d \xc3\xa8 qui</title>\n"
                    "    <sub-title lang=\"it\">Episodio %d</sub-title>\n"
                    "    <desc lang=\"it\">%sPuntata %d: 5 \xe2\x82\xac, pi\xc3\xb9 citt\xc3\xa0.</desc>\n"
                    "    <credits><director>Regista %d</director><actor>Attore %d</actor></credits>\n"
                    "    <category lang=\"it\">Film</category><category lang=\"en\">Movie</category>\n"
                    "    <episode-num system=\"xmltv_ns\">%d.%d.</episode-num>\n"
                    "    <rating system=\"AGCOM\"><value>12+</value></rating>\n"
                    "  </programme>\n",
                    start, stop, c, c, i, i, desc, i, i, c, i / 10, i % 10);
            t += d;
            ++count;
        }
    }
    fputs("</tv>\n", f);
    return fclose(f) == 0 ? count : 0;
}

const Guides& TheGuides()
{
    static Guides g;
    if (!g.dir.empty())
        return g;
    char dir[] = "/tmp/udovor-bench-xmltv-XXXXXX";
    if (!mkdtemp(dir))
        return g;
    g.dir = dir;
    g.week = g.dir + "/week.xml";
    g.day = g.dir + "/day.xml";
    g.weekProgrammes = WriteGuide(g.week, 7);
    g.dayProgrammes = WriteGuide(g.day, 1);
    atexit([] {
        unlink(TheGuides().week.c_str());
        unlink(TheGuides().day.c_str());
        unlink((TheGuides().dir + "/out.dat").c_str());
        unlink((TheGuides().dir + "/peak.txt").c_str());
        rmdir(TheGuides().dir.c_str());
    });
    return g;
}

struct ChildRun {
    bool ok = false;
    double cpuMs = 0, wallMs = 0;
    long peakKb = 0;
};

// Through /usr/bin/time, whose own few pages are all the child inherits:
// a child forked from this large process would count the pages it shares
// with it before its exec in its peak.
ChildRun Run(const std::vector<std::string>& command)
{
    ChildRun r;
    const std::string peakFile = TheGuides().dir + "/peak.txt";
    std::vector<std::string> argv = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
    argv.insert(argv.end(), command.begin(), command.end());
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage use;
    if (pid < 0 || wait4(pid, &status, 0, &use) != pid)
        return r;
    r.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    r.cpuMs = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (FILE* f = fopen(peakFile.c_str(), "r")) {
        if (fscanf(f, "%ld", &r.peakKb) != 1)
            r.ok = false;
        fclose(f);
    }
    return r;
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv, long programmes, const std::string& file)
{
    ChildRun last;
    for (auto _ : state) {
        last = Run(argv);
        if (!last.ok) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(last.cpuMs / 1e3);
    }
    struct stat st;
    state.counters["wall_ms"] = last.wallMs;
    state.counters["peak_MB"] = last.peakKb / 1024.0;
    state.counters["input_MB"] = stat(file.c_str(), &st) == 0 ? st.st_size / 1e6 : 0;
    state.counters["programmes"] = static_cast<double>(programmes);
}

std::vector<std::string> Import(const Guides& g, const std::string& input)
{
    return {XMLTV2EPG_BENCH_PATH, "--clock", std::to_string(kGuideStart), "--tz", "Europe/Rome", "-o",
            g.dir + "/out.dat", input};
}

void ImportWeek(benchmark::State& state)
{
    const Guides& g = TheGuides();
    Measure(state, Import(g, g.week), g.weekProgrammes, g.week);
}

void ImportDay(benchmark::State& state)
{
    const Guides& g = TheGuides();
    Measure(state, Import(g, g.day), g.dayProgrammes, g.day);
}

void XmllintStreamWeek(benchmark::State& state)
{
    const Guides& g = TheGuides();
    Measure(state, {"/usr/bin/xmllint", "--stream", "--noout", g.week}, g.weekProgrammes, g.week);
}

BENCHMARK(ImportWeek)->Name("xmltv2epg, 200 channels x 7 days")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(XmllintStreamWeek)->Name("xmllint --stream, the same file")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportDay)->Name("xmltv2epg, 200 channels x 1 day")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
