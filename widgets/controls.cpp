/*
 * Builds the two controls the windows share: a text list filling the client area, and a colour-key
 * button. Each is created on its parent and returned for the caller to wire up.
 */
#include "widgets/controls.h"

eListBox<eListBoxEntryText>* MakeWindowList(eWindow* parent)
{
    const eSize client = parent->getClientSize();
    auto* list =
        new eListBox<eListBoxEntryText>(parent, nullptr, 1, eListBoxEntryText::getEntryHeight(), "eListBox");
    list->move(ePoint(10, 10));
    // For a 530 by 400 client area the list is 510 by 340, leaving 10 pixels on the right and 50
    // below.
    list->resize(eSize(client.width() - 20, client.height() - 60));
    list->loadDeco();
    return list;
}

eButton* MakeColourButton(eWindow* parent, ePoint pos, eSize size, const char* colour, const char* caption)
{
    eButton* b = new eButton(parent, nullptr, 1, "eButton");
    b->move(pos);
    b->resize(size);
    b->setShortcut(colour);
    b->setShortcutPixmap(colour);
    b->loadDeco();
    b->setText(caption);
    return b;
}
