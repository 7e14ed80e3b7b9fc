/*
 * Builds a guide in memory by pointing an EpgFileWriter at an open_memstream stream. open_ records
 * whether a channel block still has to be closed before the next one, or before the end.
 */
#include "tests/support/guidetext.h"

#include <cstdlib>

GuideText::GuideText() : f_(open_memstream(&buf_, &size_)), writer_(new EpgFileWriter(f_)) {}

GuideText::~GuideText()
{
    // The writer goes before the stream it writes to is closed, and buf_ is freed only after
    // fclose.
    writer_.reset();
    if (f_)
        fclose(f_);
    free(buf_);
}

GuideText& GuideText::Header(int currentOffset, int nextOffset, int timeOfChange)
{
    writer_->Header(currentOffset, nextOffset, timeOfChange);
    return *this;
}

GuideText& GuideText::Channel(const std::string& id, const std::string& name)
{
    if (open_)
        writer_->CloseChannel();
    writer_->OpenChannel(id.c_str(), name.c_str());
    open_ = true;
    return *this;
}

GuideText& GuideText::Event(const EpgEventOut& e)
{
    writer_->Event(e);
    return *this;
}

std::string GuideText::str()
{
    if (!f_)
        return std::string();
    if (open_)
        writer_->CloseChannel();
    open_ = false;
    writer_->Finish();
    // fflush brings buf_ and size_ up to date with everything written.
    fflush(f_);
    std::string bytes(buf_, size_);
    writer_.reset();
    fclose(f_);
    f_ = nullptr;
    return bytes;
}
