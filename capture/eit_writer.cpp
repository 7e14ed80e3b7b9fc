#include "capture/eit_writer.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "capture/epgfile.h"
#include "capture/epgwriter.h"
#include "common/boxenv.h"
#include "common/diagnostics.h"

namespace {

// A text of the guide: a line break becomes a blank, so that the line
// structure holds.
void Text(std::string* out, const std::string& s)
{
    for (char c : s)
        *out += c == '\n' || c == '\r' ? ' ' : c;
}

void Line(std::string* out, char tag, const std::string& text)
{
    *out += tag;
    *out += ' ';
    Text(out, text);
    *out += '\n';
}

}  // namespace

int WriteEitData(const std::vector<GuideChannel>& guide, const TimeOffsets& offsets, FILE* f)
{
    std::string out;
    out += kEpgCurrentOffset + std::to_string(offsets.currentOffset) + "\n";
    out += kEpgNextOffset + std::to_string(offsets.nextOffset) + "\n";
    out += kEpgTimeOfChange + std::to_string(offsets.timeOfChange) + "\n";
    for (const GuideChannel& ch : guide) {
        Line(&out, kEpgTagChannel, std::to_string(ch.serviceId) + " " + ch.name);
        int k = 0;
        for (const GuideEvent& e : ch.events) {
            const int start = static_cast<int>(e.start);
            out += std::string(1, kEpgTagEvent) + " " + std::to_string(k++) + " " + std::to_string(start) + " " +
                   std::to_string(e.duration) + "\n";
            Line(&out, kEpgTagTitle, e.title);
            out += std::string(1, kEpgTagStart) + " " + std::to_string(ToProviderLocal(offsets, start)) + "\n";
            Line(&out, kEpgTagTheme, e.theme);
            out += std::string(1, kEpgTagLength) + " " + std::to_string(e.duration / 60) + "\n";
            if (!e.summary.empty())
                Line(&out, kEpgTagSummary, e.summary);
            out += "e\n";
        }
        out += "c\n";
    }
    if (fwrite(out.data(), 1, out.size(), f) != out.size())
        return errno ? errno : EIO;
    return 0;
}

int WriteEitFile(const std::vector<GuideChannel>& guide, const TimeOffsets& offsets, const char* fileName)
{
    if (!fileName || !*fileName) {
        myerror("Warning! No filename specified!");
        return -1;
    }
    const std::string temp = std::string(fileName) + kEpgTempSuffix;
    FILE* f = BoxFopen(temp.c_str(), "w");
    if (!f) {
        myerror("Error! Cannot open output file, error:", errno);
        return -1;
    }
    int error = WriteEitData(guide, offsets, f);
    if (!error && (fflush(f) != 0 || fsync(fileno(f)) != 0))
        error = errno ? errno : EIO;
    if (fclose(f) != 0 && !error)
        error = errno ? errno : EIO;
    if (!error && BoxRename(temp.c_str(), fileName) != 0)
        error = errno ? errno : EIO;
    if (error) {
        Log("EPG data not saved, error:", error);
        BoxUnlink(temp.c_str());
        return -1;
    }
    return 0;
}
