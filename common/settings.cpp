#include "common/settings.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>

#include "common/boxenv.h"
#include "common/textsize.h"

namespace {

const size_t kValueArea = 256;   // at most 255 characters and the terminator

char g_value[kValueArea];
char g_result[kTextSize];

bool IsLabelKey(const char* key)
{
    return key[0] == 'l' && key[1] == 'b';
}

// Reads the next piece of a line: at most size - 1 bytes, up to and
// including a line feed. Counts the bytes itself, so that a zero byte in a
// line cannot hide where it ends. False at the end of the file.
bool ReadPiece(FILE* f, char* line, size_t size, size_t* len, bool* complete)
{
    size_t n = 0;
    int c = 0;
    while (n < size - 1 && (c = getc(f)) != EOF) {
        line[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    line[n] = '\0';
    if (n == 0)
        return false;
    *len = n;
    *complete = line[n - 1] == '\n';
    if (!*complete) {
        c = getc(f);
        if (c == EOF)
            *complete = true;
        else
            ungetc(c, f);
    }
    return true;
}

// Reads one open file's lines. A line longer than one read is skipped
// whole, so that no piece of it can be taken for a line of its own and match
// wrongly; so is a line whose value would not fit the value area. A later
// line of a key replaces an earlier one.
void ScanFile(FILE* f, std::unordered_map<std::string, std::string>* values)
{
    char line[kTextSize];
    bool continuation = false;
    size_t len = 0;
    bool complete = false;
    while (ReadPiece(f, line, sizeof line, &len, &complete)) {
        const bool piece = continuation;
        continuation = !complete;
        if (piece || !complete)
            continue;
        if (line[0] == '#')
            continue;
        const char* eq = static_cast<const char*>(memchr(line, '=', len));
        if (!eq)
            continue;
        const char* value = eq + 1;
        const char* end = line + len;
        size_t valueLen = 0;
        while (value + valueLen < end && value[valueLen] != '\r' && value[valueLen] != '\n')
            ++valueLen;
        if (valueLen >= kValueArea)
            continue;
        (*values)[std::string(line, static_cast<size_t>(eq - line))].assign(value, valueLen);
    }
}

// One file's lines as last read, and what its metadata was then. The file
// is read again whenever its device, inode, size, modification or change
// time (in nanoseconds) differs. A file modified less than kRacyWindowNs
// before it was read is read again at every lookup until it is older: a
// rewrite of the same size within one tick of a coarse file system clock
// (2 s on FAT) leaves every time as it was, and only age tells that no
// such rewrite can still come unseen.
struct CachedFile {
    std::string path;
    bool trusted = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime = {0, 0};
    timespec ctime = {0, 0};
    std::unordered_map<std::string, std::string> values;
};

const long long kRacyWindowNs = 3000000000LL;

long long Ns(const timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool Same(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

CachedFile g_files[2];  // settings, labels

// The file's lines, read afresh if it may have changed; null when it cannot
// be opened.
const std::unordered_map<std::string, std::string>* Lines(const char* boxPath, CachedFile* c)
{
    const std::string path = BoxPath(boxPath);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        c->trusted = false;
        return nullptr;
    }
    if (c->trusted && c->path == path && c->dev == st.st_dev && c->ino == st.st_ino && c->size == st.st_size &&
        Same(c->mtime, st.st_mtim) && Same(c->ctime, st.st_ctim))
        return &c->values;

    timespec readAt;
    clock_gettime(CLOCK_REALTIME, &readAt);
    FILE* f = BoxFopen(boxPath, "r");
    c->trusted = false;
    c->values.clear();
    if (!f)
        return nullptr;
    // The metadata of what is read, not of what was looked at before.
    if (fstat(fileno(f), &st) != 0) {
        fclose(f);
        return nullptr;
    }
    ScanFile(f, &c->values);
    fclose(f);
    c->path = path;
    c->dev = st.st_dev;
    c->ino = st.st_ino;
    c->size = st.st_size;
    c->mtime = st.st_mtim;
    c->ctime = st.st_ctim;
    c->trusted = Ns(readAt) - Ns(st.st_mtim) >= kRacyWindowNs;
    return &c->values;
}

}  // namespace

char* ReadINIValue(const char* key)
{
    g_value[0] = '\0';
    if (!key)
        return g_value;
    const std::unordered_map<std::string, std::string>* lines = nullptr;
    if (IsLabelKey(key))
        lines = Lines(kLabelFile, &g_files[1]);
    if (!lines)
        lines = Lines(kSettingsFile, &g_files[0]);
    if (!lines)
        return g_value;
    auto it = lines->find(key);
    if (it != lines->end()) {
        memcpy(g_value, it->second.data(), it->second.size());
        g_value[it->second.size()] = '\0';
    }
    return g_value;
}

char* ReadINIValue(const char* key, const char* def)
{
    const char* value = ReadINIValue(key);
    CopyText(g_result, value[0] ? value : (def ? def : ""), sizeof g_result);
    return g_result;
}

namespace {

// strtol's base-10 reading in the C locale, clamped to int, of the bytes
// from p up to end or the first zero byte; by hand, since the EPG data
// file's readers take two numbers an event.
int ReadDecimal(const char* p, const char* end)
{
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    // Past INT_MAX + 1 every further digit only confirms the clamp.
    const long long beyond = static_cast<long long>(INT_MAX) + 1;
    long long v = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
        if (v <= beyond)
            v = v * 10 + (*p - '0');
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

int TextToInt(const char* text)
{
    return text ? ReadDecimal(text, nullptr) : 0;
}

int TextToInt(const char* text, size_t length)
{
    return text ? ReadDecimal(text, text + length) : 0;
}

int ReadINIInt(const char* key, const char* def)
{
    return TextToInt(ReadINIValue(key, def));
}

char* StripEndl(char* text)
{
    if (!text)
        return text;
    for (char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            *p = '\0';
            break;
        }
    }
    return text;
}

char* StripZero(char* text)
{
    if (!text)
        return text;
    size_t n = 0;
    while (text[n] == '0')
        ++n;
    if (n > 0)
        memmove(text, text + n, strlen(text + n) + 1);
    return text;
}

void CopyText(char* dst, const char* src, unsigned long size)
{
    if (!dst || size == 0)
        return;
    if (!src)
        src = "";
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}
