/*
 * Writes the EPG data file through EpgFileWriter, on a file opened by SafeSave. The calls go Open,
 * Header, then for each channel OpenChannel, its Events and CloseChannel, and Commit last. Only
 * Commit checks writer_, so the other calls need a successful Open. Commit finishes the writer and
 * hands its status to SafeSave, which decides whether the file is put in place.
 */
#include "tools/xmltv2epg/epgout.h"

#include <cerrno>

namespace xmltv2epg {

bool EpgOut::Open(const std::string& path, std::string* error)
{
    path_ = path;
    // A non-zero result is an error code, turned into text by SaveErrorText.
    int e = save_.Open(path);
    if (e) {
        *error = SaveErrorText(path, e);
        return false;
    }
    writer_.reset(new EpgFileWriter(save_.file()));
    return true;
}

void EpgOut::Header(const EpgHeader& h)
{
    writer_->Header(h.currentOffset, h.nextOffset, h.timeOfChange);
}

void EpgOut::OpenChannel(const std::string& id, const std::string& name)
{
    writer_->OpenChannel(id.c_str(), name.c_str());
}

void EpgOut::Event(const EpgEvent& e, const std::string& channelName)
{
    EpgEventOut out;
    out.sequence = e.sequence;
    out.start = e.start;
    out.duration = e.duration;
    out.localStart = e.localStart;
    out.title = e.title.c_str();
    out.theme = e.theme.c_str();
    // An empty D line carries the flags of an event without a summary: R
    // lines stand only after a D line.
    if (!e.summary.empty() || e.flags)
        out.summary = e.summary.c_str();
    EpgReplayOut showing;
    // The event's single replay entry is its own showing, from the date fields Finish fills only
    // for flagged events.
    if (e.flags) {
        showing.channel = channelName.c_str();
        showing.day = e.day;
        showing.month = e.month;
        showing.year = e.year;
        showing.hour = e.hour;
        showing.minute = e.minute;
        showing.vm = e.flags & kFlagVm;
        showing.vo = e.flags & kFlagVo;
        showing.subtitles = e.flags & kFlagSubtitles;
        showing.lastReplay = e.flags & kFlagLastChance;
        out.replays = &showing;
        out.replayCount = 1;
    }
    writer_->Event(out);
}

void EpgOut::CloseChannel()
{
    writer_->CloseChannel();
}

bool EpgOut::Commit(std::string* error)
{
    if (!writer_) {
        *error = path_ + ": not open";
        return false;
    }
    // The writer's status goes to save_.Finish, which sets the error or puts the file in place.
    // Resetting writer_ makes a second Commit report "not open".
    const int e = writer_->Finish();
    writer_.reset();
    return save_.Finish(e, path_, error);
}

}  // namespace xmltv2epg
