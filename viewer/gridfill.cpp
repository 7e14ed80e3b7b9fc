// The time grid: for every channel block, the event running at a moment and
// the one that follows it.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include "common/boxenv.h"
#include "common/textsize.h"
#include "viewer/channellistdetail.h"
#include "viewer/detailstext.h"
#include "epgfile/epgfile.h"

namespace {

void CopyEvent(EventRecord& to, const EventRecord& from)
{
    memcpy(&to, &from, sizeof to);
    to.entry = nullptr;
}

}  // namespace

// Adds the two rows of one block and keeps both events in records index and
// index + 1.
void eChannelListDetail::ListGridPair(int index, const EventRecord& previous, const EventRecord& current)
{
    CopyEvent(m_records[index], previous);
    CopyEvent(m_records[index + 1], current);
    NoteUsed(index + 2);
    for (int i = index; i <= index + 1; ++i) {
        const EventRecord& r = m_records[i];
        const time_t start = r.start;
        struct tm t;
        gmtime_r(&start, &t);
        char text[kTextSize];
        FormatText(text, sizeof text, "  %02d:%02d %s\t%c%d'", t.tm_hour, t.tm_min, r.title, '|', r.duration);
        new eListBoxEntryText(m_list, text, i);
    }
    new eListBoxEntryText(m_list, " ", -1);
}

// Once the 512 records are full (256 blocks with event rows), reading stops:
// the grid ends with the last block that could be listed whole.
int eChannelListDetail::FillGridEPG(long moment)
{
    m_list->clearList();
    ClearRecords();

    FILE* f = BoxFopen(m_filename, "r");
    if (!f)
        return 0;

    // Two kept events of about 3 KB each: heap, like the records. When the
    // current event becomes the previous one the two swap places instead of
    // copying the texts.
    std::unique_ptr<EventRecord[]> kept(new EventRecord[2]);
    EventRecord* previous = &kept[0];
    EventRecord* current = &kept[1];
    ClearEventRecord(*previous);
    ClearEventRecord(*current);
    bool done = false;
    int count = 0;

    // Once a block's pair is listed, the rest of the block is passed over.
    EpgLineReader reader(f);
    for (;;) {
        if (done) {
            NextChannel(reader);
        } else {
            bool found = false;
            if (NextEvent(reader, current, moment, &found)) {
                if (found) {
                    ListGridPair(count, *previous, *current);
                    count += 2;
                    done = true;
                } else {
                    std::swap(previous, current);
                    ClearEventRecord(*current);
                }
                continue;
            }
        }
        if (reader.tag() != kEpgTagChannel)
            break;  // the end of the file
        if (count + 2 > kEventRecords)
            break;
        char name[kTextSize];
        EpgChannelName(reader.line(), name, sizeof name);
        new eListBoxEntryText(m_list, name, -1);
        ClearEventRecord(*previous);
        ClearEventRecord(*current);
        done = false;
    }
    fclose(f);
    return count;
}
