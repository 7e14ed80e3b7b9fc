// Saves a guide or an XMLTV file so that a failure (a full disk, say)
// leaves the earlier file as it was: the bytes go to a temporary file
// beside the target ("NAME.tmp"), which is synced and renamed into place
// only when every write succeeded.
//
// What the target is decides how it is written:
// - a symbolic link is followed: the file it points to is replaced next to
//   itself, the link stays;
// - an existing output that is not a regular file (a device, a FIFO) is
//   written in place, never renamed over;
// - "-", where the caller allows it, is standard output;
// - a replaced file keeps its mode; a new one gets the usual mode under the
//   umask.
#ifndef UDOVOR_EPGFILE_SAFESAVE_H
#define UDOVOR_EPGFILE_SAFESAVE_H

#include <cstdio>
#include <string>

class SafeSave {
public:
    enum Dash { kDashIsAFile, kDashIsStdout };

    SafeSave() = default;
    ~SafeSave();  // abandons what was not committed
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    // Opens the output for writing: 0, or the error number.
    int Open(const std::string& path, Dash dash = kDashIsAFile);
    FILE* file() const { return f_; }
    // Flushes, syncs and closes, then renames into place: 0, or the error
    // number of the first failure (the temporary file is then removed).
    int Commit();
    // Closes and removes the temporary file; the target is left as it was.
    void Abandon();
    // Ends a save whose writing gave writeError (0: none): commits, or
    // abandons. False, with error set to SaveErrorText(name, ...), when the
    // writing or the commit failed.
    bool Finish(int writeError, const std::string& name, std::string* error);

private:
    FILE* f_ = nullptr;
    std::string target_;  // the file replaced: the path, or a link's target
    std::string temp_;    // empty when written in place
    bool stdout_ = false;
};

// The temporary file a save of path writes (a link's target with ".tmp");
// empty when path would be written in place.
std::string SafeSaveTempName(const std::string& path);

// "path: reason": the output named as the user gave it, never the
// temporary file.
std::string SaveErrorText(const std::string& path, int error);

#endif
