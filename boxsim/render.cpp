/*
 * Draws the toolkit's windows as text on a Canvas. Renderer::draw blanks the canvas, asks fitScale
 * for a TV area, and draws each window in the order given, so later ones cover earlier ones. A
 * plain window gets a frame with its title and its widgets clipped to the client area, while a
 * message box is laid out and centred on its own. The key help always takes the last row. Toolkit
 * coordinates are converted to cells by the Scale's col, row, cols and rows. Between draws tops_
 * keeps the first shown entry of each list box, so a list scrolls only when its current entry
 * leaves the view. seen_ marks the lists drawn this time. When the canvas is too small, a warning
 * replaces the TV area.
 */
#include "boxsim/render.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/ebutton.h"
#include "host/elabel.h"
#include "host/elistbox.h"
#include "host/emessagebox.h"
#include "host/ewindow.h"

namespace boxsim {

// 60 columns, the narrowest terminal drawn; F1 to F4 do what r g y b do.
const char kKeyHelp[] = "Arrows  Enter OK  Esc exit  r red  g green  y yellow  b blue";

namespace {

// The widest a message's text is wrapped. It is also capped by the TV width minus 8 and held to at
// least 10.
const int kBoxTextCols = 64;

// Any other shortcut is drawn in the plain button style.
Style colourStyle(const std::string& colour)
{
    if (colour == "red")
        return Style::Red;
    if (colour == "green")
        return Style::Green;
    if (colour == "yellow")
        return Style::Yellow;
    if (colour == "blue")
        return Style::Blue;
    return Style::Button;
}

// A frame: the title bar above the client area, sides and bottom around it.
void drawFrame(Canvas& c, int col, int row, int width, int height, const std::string& title)
{
    // The title bar is a line as well, so that it shows without colours.
    c.put(col - 1, row - 1, U'\u250c', Style::Title);
    // The frame lies one cell outside the client area: corners at col - 1 and col + width, the
    // bottom at row + height. The area itself stays free for content.
    for (int k = col; k < col + width; ++k)
        c.put(k, row - 1, U'\u2500', Style::Title);
    c.put(col + width, row - 1, U'\u2510', Style::Title);
    // Example: width 20, title "Guide": a blank at col + 1, "Guide" from col + 2, a blank right
    // after. n is the number of cells written, at most width - 4.
    if (!title.empty() && width > 4) {
        c.put(col + 1, row - 1, U' ', Style::Title);
        const int n = c.text(col + 2, row - 1, title, width - 4, Style::Title);
        c.put(col + 2 + n, row - 1, U' ', Style::Title);
    }
    for (int r = row; r < row + height; ++r) {
        c.put(col - 1, r, U'\u2502', Style::Border);
        c.put(col + width, r, U'\u2502', Style::Border);
    }
    c.put(col - 1, row + height, U'\u2514', Style::Border);
    for (int k = col; k < col + width; ++k)
        c.put(k, row + height, U'\u2500', Style::Border);
    c.put(col + width, row + height, U'\u2518', Style::Border);
    // Filled after the borders and only inside them, so the frame is never covered.
    c.fill(col, row, width, height, Style::Window);
}

void drawHelp(Canvas& c)
{
    // The last row holds the help even when the terminal is too small.
    const int row = c.rows() - 1;
    c.fill(0, row, c.cols(), 1, Style::Help);
    const std::string help = kKeyHelp;
    c.utf8(0, row, help, c.cols(), Style::Help);
    // The colour keys in their colours.
    const struct {
        const char* word;
        Style style;
    } colours[] = {{"red", Style::Red}, {"green", Style::Green}, {"yellow", Style::Yellow}, {"blue", Style::Blue}};
    // Each colour word is drawn again over itself in its colour. Its byte offset in kKeyHelp
    // serves as its column, since the help text is plain ASCII.
    for (const auto& k : colours) {
        const size_t at = help.find(k.word);
        if (at != std::string::npos)
            c.utf8(static_cast<int>(at), row, k.word, c.cols() - static_cast<int>(at), k.style);
    }
}

void drawTooSmall(Canvas& c)
{
    char text[200];
    snprintf(text, sizeof text,
             "The terminal is too small (%d x %d). Make it at least %d x %d; %d x %d shows the TV picture at full size.",
             c.cols(), c.rows(), kMinCols, kMinRows, kFullCols, kFullRows);
    const std::vector<std::string> lines = wrapText(text, std::max(1, c.cols() - 2));
    // Centred in the rows above the help line, never above row 0.
    const int top = std::max(0, (c.rows() - 1 - static_cast<int>(lines.size())) / 2);
    for (size_t i = 0; i < lines.size(); ++i)
        c.text(1, top + static_cast<int>(i), lines[i], c.cols() - 1, Style::Warning);
}

}  // namespace

void Renderer::draw(Canvas& c, const std::vector<eWindow*>& windows)
{
    // The clip is cleared first, so the blank fill reaches the whole canvas.
    c.clearClip();
    c.fill(0, 0, c.cols(), c.rows(), Style::Blank);
    const Scale s = fitScale(c.cols(), c.rows());
    // Cleared before drawing, so only the lists of this frame are marked.
    seen_.clear();
    if (s.tooSmall) {
        drawTooSmall(c);
    } else {
        c.fill(0, 0, s.tvCols, s.tvRows, Style::Tv);
        for (eWindow* w : windows) {
            if (w->isMessageBox())
                drawMessageBox(c, s, static_cast<const eMessageBox*>(w));
            else
                drawWindow(c, s, w);
        }
    }
    c.clearClip();
    // Drawn after the windows, so no window covers the help.
    drawHelp(c);
    // Forget the lists that are gone: a new list may come at the same address.
    for (auto it = tops_.begin(); it != tops_.end();)
        it = seen_.count(it->first) ? std::next(it) : tops_.erase(it);
}

void Renderer::drawWindow(Canvas& c, const Scale& s, eWindow* w)
{
    const ePoint p = w->getClientPosition();
    const eSize z = w->getClientSize();
    // The client position and size are in toolkit units; cols and rows take a start and an extent.
    const int col = s.col(p.x), row = s.row(p.y);
    const int width = s.cols(p.x, z.w), height = s.rows(p.y, z.h);
    c.clearClip();
    drawFrame(c, col, row, width, height, w->getText());
    // Clipped to the client area, so no child draws over the frame.
    c.setClip(col, row, width, height);
    drawChildren(c, s, w, w, p.x, p.y);
    c.clearClip();
}

void Renderer::drawChildren(Canvas& c, const Scale& s, eWindow* w, const eWidget* parent, int px, int py)
{
    for (const eWidget* child : parent->getChildren()) {
        // Child positions are relative to their parent; px and py accumulate them for nested
        // widgets.
        const int x = px + child->getPosition().x, y = py + child->getPosition().y;
        const eSize z = child->getSize();
        const int col = s.col(x), width = s.cols(x, z.w);
        if (const eListBoxBase* list = dynamic_cast<const eListBoxBase*>(child)) {
            drawList(c, s, list, x, y);
        } else if (const eButton* b = dynamic_cast<const eButton*>(child)) {
            const Style style = colourStyle(b->getShortcut());
            // One row at the vertical middle of the button. The caption is cut to the width and
            // centred: width 10 and caption "OK" start at col + 4.
            const int row = s.row(y + z.h / 2);
            c.fill(col, row, width, 1, style);
            std::string caption = b->getText();
            if (w->getFocus() == child)
                caption = ">" + caption + "<";
            const int len = std::min(static_cast<int>(caption.size()), width);
            c.text(col + (width - len) / 2, row, caption, len, style);
        } else if (dynamic_cast<const eLabel*>(child)) {
            // Wrapped to the label's width, and cut to the rows its scaled height covers.
            const std::vector<std::string> lines = wrapText(child->getText(), width);
            const int rows = s.rows(y, z.h);
            for (int i = 0; i < rows && i < static_cast<int>(lines.size()); ++i)
                c.text(col, s.row(y) + i, lines[i], width, Style::Window);
        }
        // Recurses for every child, whatever its kind.
        drawChildren(c, s, w, child, x, y);
    }
}

void Renderer::drawList(Canvas& c, const Scale& s, const eListBoxBase* list, int x, int y)
{
    const int col = s.col(x), row = s.row(y);
    const int width = s.cols(x, list->getSize().w), rows = s.rows(y, list->getSize().h);
    if (rows <= 0 || width <= 0)
        return;
    const int count = list->getCount(), current = list->getCurrentIndex();
    // A list seen for the first time gets a top of 0.
    int& top = tops_[list];
    seen_[list] = 1;
    // Scrolls only as far as needed: with 5 rows, 20 entries, top 0 and current 7, top becomes 3
    // and entries 3 to 7 are shown. The clamp then keeps top within 0 to count - rows, and at 0
    // when the list is shorter than its rows.
    if (current >= 0 && current < top)
        top = current;
    if (current >= top + rows)
        top = current - rows + 1;
    top = std::max(0, std::min(top, count - rows));
    for (int i = 0; i < rows && top + i < count; ++i) {
        const int index = top + i;
        const Style style = index == current ? Style::Current : Style::Window;
        c.fill(col, row + i, width, 1, style);
        if (index == current)
            c.put(col, row + i, U'>', style);  // seen without colours too
        // The text starts at col + 1 and takes width - 2 cells, so the first cell can hold the '>'
        // and the last the scroll marks.
        c.text(col + 1, row + i, listRow(list->entryAt(index)->getText(), width - 2), width - 2, style);
    }
    // Marks on the right edge when there is more above or below.
    if (top > 0)
        c.put(col + width - 1, row, U'\u25b2', Style::Border);
    if (top + rows < count)
        c.put(col + width - 1, row + rows - 1, U'\u25bc', Style::Border);
}

void Renderer::drawMessageBox(Canvas& c, const Scale& s, const eMessageBox* box)
{
    const struct {
        int bit;
        const char* caption;
    } kinds[] = {{eMessageBox::btOK, "OK"}, {eMessageBox::btYes, "Yes"}, {eMessageBox::btNo, "No"}};
    std::vector<std::string> buttons;
    for (const auto& k : kinds)
        if (box->getFlags() & k.bit)
            buttons.push_back(k.caption);
    int buttonCols = 0;
    for (const std::string& b : buttons)
        buttonCols += static_cast<int>(b.size()) + 4 + 2;

    const int textCols = std::max(10, std::min(kBoxTextCols, s.tvCols - 8));
    std::vector<std::string> lines = wrapText(box->getMessage(), textCols);
    const int maxLines = std::max(1, s.tvRows - 6);
    if (static_cast<int>(lines.size()) > maxLines)
        lines.resize(maxLines);
    // At least 20, the caption with its padding, the buttons and the longest line, then capped at
    // the TV width minus 4. Sizes here are bytes.
    int inner = std::max({20, static_cast<int>(box->getCaption().size()) + 2, buttonCols});
    for (const std::string& l : lines)
        inner = std::max(inner, static_cast<int>(l.size()));
    inner = std::min(inner, s.tvCols - 4);
    const int width = inner + 2;  // a blank on either side
    const int height = static_cast<int>(lines.size()) + 4;  // blank, text, blank, buttons, blank
    const int col = std::max(1, (s.tvCols - width) / 2);
    const int row = std::max(1, (s.tvRows - height) / 2);

    c.clearClip();
    // The client area is height - 1 rows: the text starts at row + 1, and the buttons take row +
    // height - 2, its last row.
    drawFrame(c, col, row, width, height - 1, box->getCaption());
    c.setClip(col, row, width, height - 1);
    for (size_t i = 0; i < lines.size(); ++i)
        c.text(col + 1, row + 1 + static_cast<int>(i), lines[i], inner, Style::Window);
    // buttonCols includes a gap after the last button, and adding 2 back takes it out of the
    // centring. Width 30 with buttonCols 8 puts "[ OK ]" at col + 12.
    int bcol = col + (width - buttonCols + 2) / 2;
    const int brow = row + height - 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const bool focused = static_cast<int>(i) == box->focusedButton;
        const std::string label = (focused ? "> " : "[ ") + buttons[i] + (focused ? " <" : " ]");
        // Moves on by the cells written plus the gap of two.
        bcol += c.text(bcol, brow, label, static_cast<int>(label.size()), focused ? Style::Focused : Style::Button) + 2;
    }
    c.clearClip();
}

}  // namespace boxsim
