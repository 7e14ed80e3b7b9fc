#include "tools/xmltv2epg/epgout.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "epgfile/epgfile.h"

namespace xmltv2epg {

EpgOut::~EpgOut()
{
    Abandon();
}

bool EpgOut::Open(const std::string& path, std::string* error)
{
    path_ = path;
    temp_ = path + ".tmp";
    f_ = fopen(temp_.c_str(), "w");
    if (!f_) {
        *error = path + ": " + strerror(errno);
        return false;
    }
    ok_ = true;
    buf_.reserve(1 << 20);
    return true;
}

void EpgOut::Number(const char* tag, int64_t v)
{
    buf_ += tag;
    buf_ += std::to_string(v);
    buf_ += '\n';
}

void EpgOut::Number(char tag, int64_t v)
{
    Tag(tag);
    buf_ += std::to_string(v);
    buf_ += '\n';
}

void EpgOut::Tag(char tag)
{
    buf_ += tag;
    buf_ += ' ';
}

void EpgOut::Header(const EpgHeader& h)
{
    Number(kEpgCurrentOffset, h.currentOffset);
    Number(kEpgNextOffset, h.nextOffset);
    Number(kEpgTimeOfChange, h.timeOfChange);
}

void EpgOut::OpenChannel(const std::string& id, const std::string& name)
{
    Put(std::string{kEpgTagChannel, ' '} + id + " " + name + "\n");
}

void EpgOut::Event(const EpgEvent& e, const std::string& channelName)
{
    Tag(kEpgTagEvent);
    buf_ += std::to_string(e.sequence);
    buf_ += ' ';
    buf_ += std::to_string(e.start);
    buf_ += ' ';
    buf_ += std::to_string(e.duration);
    buf_ += '\n';
    Tag(kEpgTagTitle);
    buf_ += e.title;
    buf_ += '\n';
    Number(kEpgTagStart, e.localStart);
    Tag(kEpgTagTheme);
    buf_ += e.theme;
    buf_ += '\n';
    Number(kEpgTagLength, e.duration / 60);
    // R lines stand only after a D line: an empty one carries the flags of
    // an event without a summary.
    if (!e.summary.empty() || e.flags) {
        Tag(kEpgTagSummary);
        buf_ += e.summary;
        buf_ += '\n';
    }
    if (e.flags) {
        char when[64];
        snprintf(when, sizeof when, " %2d/%02d/%4d %02d:%02d", e.day, e.month, e.year, e.hour, e.minute);
        Tag(kEpgTagReplay);
        buf_ += channelName;
        buf_ += when;
        if (e.flags & kFlagVm)
            buf_ += kEpgFlagVm;
        if (e.flags & kFlagVo)
            buf_ += kEpgFlagVo;
        if (e.flags & kFlagSubtitles)
            buf_ += kEpgFlagSt;
        if (e.flags & kFlagLastChance)
            buf_ += kEpgFlagLast;
        buf_ += '\n';
    }
    buf_ += kEpgTagEventEnd;
    buf_ += '\n';
    Drain(false);
}

void EpgOut::CloseChannel()
{
    Put(std::string{kEpgTagChannelEnd, '\n'});
}

void EpgOut::Drain(bool always)
{
    if (!always && buf_.size() < (1u << 20))
        return;
    if (ok_ && f_ && !buf_.empty() && fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) {
        ok_ = false;
        errno_ = errno ? errno : EIO;
    }
    buf_.clear();
}

bool EpgOut::Commit(std::string* error)
{
    if (!f_) {
        *error = path_ + ": not open";
        return false;
    }
    Drain(true);
    if (ok_ && (fflush(f_) != 0 || fsync(fileno(f_)) != 0)) {
        ok_ = false;
        errno_ = errno;
    }
    if (fclose(f_) != 0 && ok_) {
        ok_ = false;
        errno_ = errno;
    }
    f_ = nullptr;
    if (ok_ && rename(temp_.c_str(), path_.c_str()) != 0) {
        ok_ = false;
        errno_ = errno;
    }
    if (!ok_) {
        unlink(temp_.c_str());
        *error = path_ + ": " + strerror(errno_);
        return false;
    }
    temp_.clear();
    return true;
}

void EpgOut::Abandon()
{
    if (f_) {
        fclose(f_);
        f_ = nullptr;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace xmltv2epg
