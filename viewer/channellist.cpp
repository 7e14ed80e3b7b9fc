/*
 * Builds the plug-in's main dialog: a list of an EPG file's channels with red, green, yellow and
 * blue buttons, its place and size read from settings. SetFilename sets the file that
 * FillChannelList, the detail windows and the utilities window all read, so it must be called
 * before them. Choosing a channel or pressing the grid button runs an eChannelListDetail modally,
 * and the timer-programmed flag each one reports is collected into m_progRecord.
 */
#include "viewer/channellist.h"

#include <cstdio>
#include <cstring>

#include "common/boxenv.h"
#include "widgets/controls.h"
#include "common/diagnostics.h"
#include "common/product.h"
#include "common/settings.h"
#include "common/textsize.h"
#include "viewer/channellistdetail.h"
#include "epgfile/epgfile.h"
#include "viewer/utilswindow.h"

namespace {

const char kGridTitle[] = "titolo";

}  // namespace

// A null name is listed as empty; ordinal 3 with the name "News" reads "3. News" before StripEndl.
void FormatChannelEntry(long ordinal, const char* name, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    snprintf(out, size, "%ld. %s", ordinal, name ? name : "");
    StripEndl(out);
}

// The file name goes into whatever space the prefix leaves, so a long name is cut to fit size.
void FormatCannotOpen(const char* fileName, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    static const char kPrefix[] = "Cannot open: ";
    CopyText(out, kPrefix, size);
    const size_t used = strlen(out);
    CopyText(out + used, fileName, size - used);
}

void FormatKeyMessage(int key, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    snprintf(out, size, "tasto: %d (%c)", key, key);
}

eChannelListDialog::eChannelListDialog() : eWindow(1), m_progRecord(false)
{
    m_filename[0] = '\0';
    // Position and size come from the settings, with the defaults given as text.
    const int x = ReadINIInt("channelListPosX", "75");
    const int y = ReadINIInt("channelListPosY", "100");
    const int sx = ReadINIInt("channelListSizeX", "530");
    const int sy = ReadINIInt("channelListSizeY", "376");
    cmove(ePoint(x, y));
    cresize(eSize(sx, sy));
    setText(kProductTitle);

    const int W = getClientSize().width();
    const int H = getClientSize().height();
    m_list = MakeWindowList(this);

    // The buttons sit 40 pixels above the bottom of the client area and are placed from its width.
    m_utils = MakeColourButton(this, ePoint(W - 150, H - 40), eSize(130, 30), "blue", ReadINIValue("lbUtils", "Utils"));
    m_utils->selected.connect(SigC::slot(*this, &eChannelListDialog::ShowUtils));
    m_grid = MakeColourButton(this, ePoint(W - 410, H - 40), eSize(130, 30), "green", ReadINIValue("lbGridEPG", "Grid EPG"));
    m_grid->selected.connect(SigC::slot(*this, &eChannelListDialog::GridEPG));
    m_search = MakeColourButton(this, ePoint(W - 280, H - 40), eSize(130, 30), "yellow", ReadINIValue("lbSearch", "Search"));
    m_search->selected.connect(SigC::slot(*this, &eChannelListDialog::SearchIt));
    m_exit = MakeColourButton(this, ePoint(5, H - 40), eSize(120, 30), "red", ReadINIValue("lbExit", "Exit"));
    m_exit->selected.connect(SigC::slot(*this, &eWindow::reject));

    m_list->selected.connect(SigC::slot(*this, &eChannelListDialog::showEPG));
    m_list->selchanged.connect(SigC::slot(*this, &eChannelListDialog::selectionChanged));
    setFocus(m_list);
}

eChannelListDialog::~eChannelListDialog() = default;

void eChannelListDialog::SetFilename(const char* name)
{
    CopyText(m_filename, name, sizeof m_filename);
}

int eChannelListDialog::FillChannelList()
{
    char text[kTextSize];
    FILE* f = BoxFopen(m_filename, "r");
    if (!f) {
        FormatCannotOpen(m_filename, text, sizeof text);
        // On failure the list holds one entry with the message and key -1, and 0 is returned;
        // otherwise 1.
        new eListBoxEntryText(m_list, text, -1);
        return 0;
    }
    EpgLineReader reader(f);
    long ordinal = 0;
    char name[kEpgLineSize];
    while (NextChannel(reader)) {
        // A C line without a blank after its identifier has no name: it is
        // listed with an empty one, so the numbering still counts every
        // channel line.
        EpgChannelName(reader.line(), name, sizeof name);
        FormatChannelEntry(++ordinal, name, text, sizeof text);
        // Each entry's key is the reader's count at that line, which showEPG passes on as the
        // channel.
        new eListBoxEntryText(m_list, text, reader.count());
    }
    fclose(f);
    return 1;
}

void eChannelListDialog::CollectProgRecord(int listingFlag)
{
    // Once set, the flag stays set through later detail windows.
    if (!m_progRecord)
        m_progRecord = listingFlag != 0;
}

// The programme listing of the channel, or the time grid, run modally; its
// timer-programmed flag is collected.
void eChannelListDialog::OpenDetail(const char* title, bool grid, long channel)
{
    char text[kTextSize];
    CopyText(text, title, sizeof text);

    // Everything is set before SetupControls, and the flag is read only after exec returns.
    eChannelListDetail detail;
    detail.SetGridMode(grid);
    detail.SetChannelTitle(text);
    detail.SetFilename(m_filename);
    // In grid mode no channel is set.
    if (!grid)
        detail.SetChannel(channel);
    detail.SetupControls();
    detail.show();
    detail.exec();
    CollectProgRecord(detail.GetProgRecord());
    detail.hide();
}

void eChannelListDialog::showEPG(eListBoxEntryText* entry)
{
    if (entry)
        OpenDetail(entry->getText().c_str(), false, entry->getKey());
}

void eChannelListDialog::selectionChanged(eListBoxEntryText* /*entry*/)
{
}

void eChannelListDialog::GridEPG()
{
    OpenDetail(kGridTitle, true, 0);
}

void eChannelListDialog::ShowUtils()
{
    eUtilsWindows utils;
    utils.SetFileName(m_filename);
    utils.show();
    utils.exec();
    utils.hide();
}

void eChannelListDialog::SearchIt()
{
    myerror("Not yet supported!");
}

void eChannelListDialog::keyDown(int key)
{
    char text[kTextSize];
    FormatKeyMessage(key, text, sizeof text);
    // Every key that reaches the dialog is shown in the error box as its number and character.
    myerror(text);
}
