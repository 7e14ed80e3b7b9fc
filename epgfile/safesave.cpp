#include "epgfile/safesave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char kTempSuffix[] = ".tmp";

// The file a path finally names: links followed, a relative link read from
// its own folder. A path that does not exist names itself.
int FollowLinks(const std::string& path, std::string* out)
{
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *out = p;
            return 0;
        }
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = readlink(p.c_str(), &link[0], link.size());
        if (n < 0)
            return errno;
        if (static_cast<size_t>(n) >= link.size())
            return ENAMETOOLONG;
        link.resize(static_cast<size_t>(n));
        if (link.empty())
            return ENOENT;
        if (link[0] != '/') {
            size_t slash = p.rfind('/');
            if (slash != std::string::npos)
                link = p.substr(0, slash + 1) + link;
        }
        p = link;
    }
    return ELOOP;
}

// Whether the target exists as something other than a regular file.
bool InPlace(const std::string& target)
{
    struct stat st;
    return stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

int ErrnoOr(int fallback)
{
    return errno ? errno : fallback;
}

}  // namespace

std::string SafeSaveTempName(const std::string& path)
{
    std::string target;
    if (path.empty() || FollowLinks(path, &target) != 0 || InPlace(target))
        return "";
    return target + kTempSuffix;
}

std::string SaveErrorText(const std::string& path, int error)
{
    return path + ": " + strerror(error);
}

SafeSave::~SafeSave()
{
    Abandon();
}

int SafeSave::Open(const std::string& path, Dash dash)
{
    Abandon();
    if (dash == kDashIsStdout && path == "-") {
        stdout_ = true;
        f_ = stdout;
        return 0;
    }
    if (path.empty())
        return ENOENT;
    int e = FollowLinks(path, &target_);
    if (e != 0)
        return e;
    if (InPlace(target_)) {
        f_ = fopen(target_.c_str(), "w");
        return f_ ? 0 : ErrnoOr(EIO);
    }
    temp_ = target_ + kTempSuffix;
    unlink(temp_.c_str());  // a leftover of an earlier run, with its mode
    f_ = fopen(temp_.c_str(), "w");
    if (!f_) {
        e = ErrnoOr(EIO);
        temp_.clear();
        return e;
    }
    struct stat st;
    // Best effort: a file system without modes (FAT) refuses and the save
    // goes on.
    if (stat(target_.c_str(), &st) == 0)
        (void)fchmod(fileno(f_), st.st_mode & 07777);
    return 0;
}

int SafeSave::Commit()
{
    if (!f_)
        return EBADF;
    errno = 0;
    int e = 0;
    if (stdout_) {
        e = fflush(f_) != 0 ? ErrnoOr(EIO) : 0;
        f_ = nullptr;
        stdout_ = false;
        return e;
    }
    // A device or a FIFO is not synced: many refuse it.
    if (fflush(f_) != 0 || (!temp_.empty() && fsync(fileno(f_)) != 0))
        e = ErrnoOr(EIO);
    if (fclose(f_) != 0 && !e)
        e = ErrnoOr(EIO);
    f_ = nullptr;
    if (!e && !temp_.empty() && rename(temp_.c_str(), target_.c_str()) != 0)
        e = ErrnoOr(EIO);
    if (e) {
        Abandon();
        return e;
    }
    temp_.clear();
    return 0;
}

void SafeSave::Abandon()
{
    if (f_ && !stdout_)
        fclose(f_);
    f_ = nullptr;
    stdout_ = false;
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
}

bool SafeSave::Finish(int writeError, const std::string& name, std::string* error)
{
    int e = writeError ? writeError : Commit();
    if (!e)
        return true;
    Abandon();
    *error = SaveErrorText(name, e);
    return false;
}
