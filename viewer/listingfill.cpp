// The programme listing of one channel: its block of the EPG data file, day
// by day, one row per event.
#include <cstdio>
#include <ctime>
#include <memory>

#include "common/boxenv.h"
#include "common/settings.h"
#include "common/textsize.h"
#include "viewer/channellistdetail.h"
#include "viewer/detailstext.h"
#include "viewer/listingrow.h"
#include "epgfile/epgfile.h"

namespace {

void AddBlank(eListBox<eListBoxEntryText>* list)
{
    new eListBoxEntryText(list, " ", -1);
}

}  // namespace

// Reads the channel's block and lists its events. The first 512 events of
// the block are listed; reading stops there, so nothing is kept beyond the
// window's records.
int eChannelListDetail::FillChannelEPG()
{
    // The file and its reader first: the old rows freed next leave their
    // memory to the new ones.
    FILE* f = BoxFopen(m_filename, "r");
    // The reader reads whole blocks straight into its own: stdio's buffer
    // would be allocated and never used.
    if (f)
        setvbuf(f, nullptr, _IONBF, 0);
    std::unique_ptr<EpgLineReader> reader(new EpgLineReader(f));
    m_list->clearList();
    ClearRecords();
    if (!f) {
        char text[kTextSize];
        FormatText(text, sizeof text, "Cannot open . *%s", m_filename);
        new eListBoxEntryText(m_list, text, -1);
        return -1;
    }

    // One lookup per fill: the setting cannot change between two rows.
    const int dateFormat = ReadINIInt("dateDisplayFormat", "0");
    for (long skipped = 0; skipped < m_channel && reader->next(); ++skipped) {
    }

    int n = 0;
    int lastDay = -1;
    RowClock clock;
    while (n < kEventRecords && NextEvent(*reader, &m_records[n])) {
        ListEvent(n, dateFormat, &lastDay, &clock);
        ++n;
    }
    // The record the end of the block was read into may hold a field.
    NoteUsed(n < kEventRecords ? n + 1 : n);
    reader.reset();
    fclose(f);
    return n;
}

// Adds the day separator when the day changes, then the event's row.
void eChannelListDetail::ListEvent(int index, int dateFormat, int* lastDay, RowClock* clock)
{
    EventRecord& r = m_records[index];
    const RowTime t = clock->at(static_cast<time_t>(r.start));
    const char* weekday = m_weekday[t.weekday];
    char text[kTextSize];

    if (m_daySeparator != 0 && t.mday != *lastDay) {
        if (m_daySeparator == 2)
            AddBlank(m_list);
        FormatDayRow(text, sizeof text, weekday, t);
        new eListBoxEntryText(m_list, text, -1);
        if (m_daySeparator == 3)
            AddBlank(m_list);
        *lastDay = t.mday;
    }

    FormatEventRow(text, sizeof text, dateFormat, t, weekday, r.title, r.duration);
    r.entry = new eListBoxEntryText(m_list, text, index);
}
