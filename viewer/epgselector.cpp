/*
 * Offers the labelled EPG files found in settings and writes the chosen file's path into a buffer
 * owned by the caller. SetpFileName must be called before a selection for anything to be written.
 * SearchEPGfiles then fills the list with rows keyed by each label's number. A highlight move
 * writes that row's path, OK writes it and accepts, and Exit rejects.
 */
#include "viewer/epgselector.h"

#include <cstdio>
#include <cstring>

#include "widgets/controls.h"
#include "common/product.h"
#include "common/settings.h"
#include "common/textsize.h"

namespace {
// This is the default for a missing key, so a value that is literally "NULL" also ends the scan.
const char kNone[] = "NULL";
}  // namespace

CEPGSelector::CEPGSelector() : eWindow(1), m_target(nullptr)
{
    cmove(ePoint(ReadINIInt("epgSelPosX", "75"), ReadINIInt("epgSelPosY", "100")));
    cresize(eSize(ReadINIInt("epgSelSizeX", "530"), ReadINIInt("epgSelSizeY", "376")));
    setText(kProductTitle);

    const int W = getClientSize().width();
    const int H = getClientSize().height();
    m_list = MakeWindowList(this);
    m_exit = MakeColourButton(this, ePoint(W - 140, H - 40), eSize(100, 30), "red", ReadINIValue("lbExit", "Exit"));
    m_exit->selected.connect(SigC::slot(*this, &eWindow::reject));

    m_list->selected.connect(SigC::slot(*this, &CEPGSelector::selectedItem));
    m_list->selchanged.connect(SigC::slot(*this, &CEPGSelector::selectionChanged));
    setFocus(m_list);
}

CEPGSelector::~CEPGSelector() = default;

void CEPGSelector::SetpFileName(char* buffer)
{
    // With a null buffer, TakeFileName refuses every row, so OK never closes the window.
    m_target = buffer;
    if (m_target)
        m_target[0] = '\0';
}

void CEPGSelector::SearchEPGfiles()
{
    char key[64];
    char label[kTextSize];
    // The settings file is finite, so the first missing label comes.
    for (int n = 1; n > 0; ++n) {
        snprintf(key, sizeof key, "%s%d", "multiEpgLabel", n);
        CopyText(label, ReadINIValue(key, kNone), sizeof label);
        if (strcmp(label, kNone) == 0)
            break;
        StripEndl(label);
        // The row key is the label's number, so label 3 reads its path from multiEpgFile3.
        new eListBoxEntryText(m_list, label, n);
    }
}

bool CEPGSelector::TakeFileName(eListBoxEntryText* entry)
{
    if (!m_target || !entry)
        return false;
    char key[64];
    snprintf(key, sizeof key, "%s%ld", "multiEpgFile", entry->getKey());
    // A row without a file key writes "NULL" into the buffer.
    CopyText(m_target, ReadINIValue(key, kNone), kTextSize);
    return true;
}

void CEPGSelector::selectedItem(eListBoxEntryText* entry)
{
    // The window closes only when a path was written.
    if (TakeFileName(entry))
        accept();
}

void CEPGSelector::selectionChanged(eListBoxEntryText* entry)
{
    TakeFileName(entry);
}
