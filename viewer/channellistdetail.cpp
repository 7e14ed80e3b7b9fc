/*
 * Builds the window that lists one channel's programmes or, in grid mode, every channel's events
 * at one moment, and scrolls it to the running event. The constructor places the list, the Exit
 * button and the bottom label from settings and loads the seven weekday names. Callers then set
 * the file, the channel and the mode before SetupControls, which reads the transponder clock, runs
 * one of the two fills and moves the highlight. Events are kept in a heap array of kEventRecords
 * records. m_used bounds how many of them may hold data, so ClearRecords clears only those; it
 * starts at kEventRecords, so the constructor's call clears every record.
 */
#include "viewer/channellistdetail.h"

#include <climits>

#include "capture/transponder_time.h"
#include "widgets/controls.h"
#include "common/settings.h"
#include "widgets/waitplease.h"
#include "viewer/boxreporter.h"

namespace {

// Each pair is the settings key and the default name, indexed by tm_wday, so 0 is Sunday.
const char* const kWeekdayKeys[7][2] = {
    {"LbSun", "Dom"}, {"LbMon", "Lun"}, {"LbTue", "Mar"}, {"LbWed", "Mer"},
    {"LbThu", "Gio"}, {"LbFri", "Ven"}, {"LbSat", "Sab"},
};

}  // namespace

// The row is owned by the list, so only the pointer is dropped and nothing is deleted here.
void ClearEventRecord(EventRecord& r)
{
    ClearEpgEvent(&r);
    r.entry = nullptr;
}

eChannelListDetail::eChannelListDetail()
    : eWindow(1), m_records(new EventRecord[kEventRecords])
{
    m_filename[0] = '\0';
    m_channelTitle[0] = '\0';
    ClearRecords();

    // The client size is read after the resize, so each control below is placed against the final
    // area.
    cmove(ePoint(ReadINIInt("channelDetailPosX", "70"), ReadINIInt("channelDetailPosY", "100")));
    cresize(eSize(ReadINIInt("channelDetailSizeX", "550"), ReadINIInt("channelDetailSizeY", "376")));
    setText("Dedicated to Wembrilla");
    const int w = getClientSize().width();
    const int h = getClientSize().height();

    m_list = MakeWindowList(this);
    // Reaches 20 pixels past the client area's right edge, as on the box.
    m_exit = MakeColourButton(this, ePoint(w - 110, h - 40), eSize(130, 30), "red", "Exit");
    m_exit->selected.connect(SigC::slot(*this, &eWindow::accept));

    m_bottom = new eLabel(this, 0, 0, "eLabel");
    m_bottom->move(ePoint(120, h - 40));
    m_bottom->resize(eSize(w - 240, 30));
    m_bottom->setText(" ");

    // OK on a row opens the details box, and a highlight move retitles the window with the channel
    // and day.
    m_list->selected.connect(SigC::slot(*this, &eChannelListDetail::selectedItem));
    m_list->selchanged.connect(SigC::slot(*this, &eChannelListDetail::selectionChanged));
    setFocus(m_list);

    for (int i = 0; i < 7; ++i)
        CopyText(m_weekday[i], ReadINIValue(kWeekdayKeys[i][0], kWeekdayKeys[i][1]), sizeof m_weekday[i]);

    m_channel = 0;
    // In ListEvent, 0 means no day rows, 1 a day row, 2 a blank before it and 3 a blank after it.
    m_daySeparator = ReadINIInt("daySeparator", "1");
    m_gridMode = false;
    m_progRecord = false;
}

eChannelListDetail::~eChannelListDetail() = default;

// Records past m_used are clear already: a fill touches its own only.
void eChannelListDetail::ClearRecords()
{
    for (int i = 0; i < m_used; ++i)
        ClearEventRecord(m_records[i]);
    m_used = 0;
}

void eChannelListDetail::NoteUsed(int records)
{
    // This only raises the mark, so each pair ListGridPair adds (index + 2) extends it within one
    // fill.
    if (records > m_used)
        m_used = records;
}

void eChannelListDetail::SetChannelTitle(char* title)
{
    CopyText(m_channelTitle, title, sizeof m_channelTitle);
}

void eChannelListDetail::SetFilename(char* name)
{
    CopyText(m_filename, name, sizeof m_filename);
}

void eChannelListDetail::SetChannel(long key)
{
    m_channel = key;
}

void eChannelListDetail::SetGridMode(bool grid)
{
    m_gridMode = grid;
}

int eChannelListDetail::GetProgRecord()
{
    return m_progRecord ? 1 : 0;
}

void eChannelListDetail::SetupControls()
{
    eWaitPlease wait;
    wait.SetMessage(ReadINIValue("lbPleaseWait", "Wait please..."));
    wait.show();

    BoxReporter reporter;
    long timeOfChange = 0;
    int currentOffset = 0;
    int nextOffset = 0;
    // The sum is kept in long long before the clamp, for example 1000000000 plus a localOffset of
    // 3600 gives 1000003600.
    const int transponderTime = GetTransponderTime(&timeOfChange, &currentOffset, &nextOffset, reporter);
    const long long sum = static_cast<long long>(transponderTime) + ReadINIInt("localOffset", "0");
    // long may be 32 bits wide: keep the sum in its range.
    const long now = sum > LONG_MAX ? LONG_MAX : sum < LONG_MIN ? LONG_MIN : static_cast<long>(sum);

    // FillChannelEPG returns -1 when the file cannot be opened, while FillGridEPG returns 0.
    const int count = m_gridMode ? FillGridEPG(now) : FillChannelEPG();
    wait.hide();

    // Focusing needs the focusEpg setting on, a fill that succeeded and a clock time above zero.
    if (ReadINIInt("focusEpg", "1") != 0 && count != -1 && now > 0)
        BringRunningIntoView(count, now);
}

// The record whose start is at or before now and whose successor starts
// after it; the last filled record has no successor and is never chosen.
void eChannelListDetail::BringRunningIntoView(int count, long now)
{
    if (count > kEventRecords)
        count = kEventRecords;
    for (int i = 0; i + 1 < count; ++i) {
        const EventRecord& r = m_records[i];
        // With starts of 100, 200 and 300 and now at 250, record 1 is chosen. Grid records have no
        // row (entry is null), so only the listing is scrolled.
        if (r.start <= now && now < m_records[i + 1].start && r.entry)
            m_list->setCurrent(r.entry, false);
    }
}
