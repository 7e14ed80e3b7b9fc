// Moving along the listing (the title names channel and day) and OK on a row
// (the details box, and from it the recording).
#include <cstdio>
#include <ctime>

#include "common/diagnostics.h"
#include "common/settings.h"
#include "common/textsize.h"
#include "timers/recording.h"
#include "viewer/channellistdetail.h"
#include "viewer/detailstext.h"

namespace {

// This is the window title for rows that stand for no event, such as day rows, blanks and channel
// names.
const char kNoEventTitle[] = "dedicated to Wembrilla";
const char kDedication[] =
    "...per avermi sopportato\nin tutti questi giorni passati a \nprogrammare in cui sono stato\n"
    "spesso intrattabile! ;)";
const char kGridRefusal[] = "Registrazione non ancora supportata dalla vista per orario";

const int kNoticeFlags = eMessageBox::btOK | eMessageBox::iconInfo;                        // 17
const int kQuestionFlags = eMessageBox::btYes | eMessageBox::btNo | eMessageBox::iconInfo;  // 28

// Keys from 0 to 511 index m_records, while -1 marks rows that carry no event.
bool IsEventKey(long key)
{
    return key >= 0 && key < kEventRecords;
}

}  // namespace

void eChannelListDetail::selectionChanged(eListBoxEntryText* entry)
{
    if (!entry)
        return;
    const long key = entry->getKey();
    if (!IsEventKey(key)) {
        setText(kNoEventTitle);
        return;
    }
    const time_t start = m_records[key].start;
    struct tm t;
    // The start is broken down as UTC. An event on Sunday 5 March gives "<channel> - <Sunday name>
    // 05/03", since tm_mon counts from 0.
    gmtime_r(&start, &t);
    char title[kTextSize];
    FormatText(title, sizeof title, "%s - %s %02d/%02d", m_channelTitle, m_weekday[t.tm_wday], t.tm_mday,
             t.tm_mon + 1);
    setText(title);
}

void eChannelListDetail::selectedItem(eListBoxEntryText* entry)
{
    // A null entry, which comes from OK on an empty list, closes the window.
    if (!entry) {
        reject();
        return;
    }
    const long key = entry->getKey();
    // Negative keys show the dedication box instead of any details.
    if (key < 0) {
        myerror(kDedication);
        return;
    }
    if (!IsEventKey(key))
        return;
    const EventRecord& r = m_records[key];

    char themeLabel[kTextSize];
    char durationLabel[kTextSize];
    CopyText(themeLabel, ReadINIValue("lbGenere", "Genere"), sizeof themeLabel);
    CopyText(durationLabel, ReadINIValue("lbDuration", "Durata"), sizeof durationLabel);

    const RecordingInterval interval = ReadRecordingInterval(r.start, r.duration);
    // A clash with programmed timers turns the box into an OK-only notice, and otherwise the box
    // asks Yes or No.
    const bool clash = CheckOverlap(interval.begin, interval.length) != 0;
    char last[kTextSize];
    if (clash)
        CopyText(last, ReadINIValue("lbNoRecordIt", "Registrazione non possibile a causa di altri eventi gia' programmati!"),
                 sizeof last);
    else
        CopyText(last, ReadINIValue("lbRecordIt", "Vuoi programmare la registrazione di questo programma?"),
                 sizeof last);
    const int flags = clash ? kNoticeFlags : kQuestionFlags;

    char text[kTextSize];
    MakeDetailsText(text, sizeof text, themeLabel, r.theme, durationLabel, r.duration, r.summary, last);

    eMessageBox box(text, r.title, flags, 1, 0);
    box.show();
    const int result = box.exec();
    // Only Yes to the question can record, because the notice box's result is ignored. In grid
    // mode a box refuses the recording, and a DoEPGRecord result of 0 is confirmed with a box.
    if (flags == kQuestionFlags && result == eMessageBox::btYes) {
        if (m_gridMode) {
            myerror(kGridRefusal);
        } else if (DoEPGRecord(static_cast<int>(key)) == 0) {
            char done[kTextSize];
            CopyText(done, ReadINIValue("lbTimerProgrammed", "Programmazione effettuata"), sizeof done);
            myerror(done);
        }
    }
    box.hide();
}
