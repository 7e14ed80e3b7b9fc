/*
 * Reports messages in two ways: Log writes a line to standard output, and myerror shows a modal
 * warning box with an OK button. The overloads format into a kTextSize buffer, which snprintf cuts
 * to fit, and then pass the result on. A null text is printed as empty.
 */
#include "common/diagnostics.h"

#include <cstdio>

#include "common/textsize.h"
#include "host/emessagebox.h"

namespace {
const int kErrorBoxFlags = eMessageBox::btOK | eMessageBox::iconWarning;  // 33
}  // namespace

void Log(const char* text)
{
    fputs(text ? text : "", stdout);
    fputc('\n', stdout);
    // Flushed so that each line appears at once, even when output is buffered.
    fflush(stdout);
}

void Log(const char* text, int number)
{
    char buf[kTextSize];
    snprintf(buf, sizeof buf, "%s %d", text ? text : "", number);
    Log(buf);
}

void Log(const char* text, const char* text2)
{
    char buf[kTextSize];
    snprintf(buf, sizeof buf, "%s %s", text ? text : "", text2 ? text2 : "");
    Log(buf);
}

void Log(const char* text, const char* text2, const char* text3)
{
    char buf[kTextSize];
    snprintf(buf, sizeof buf, "%s %s %s", text ? text : "", text2 ? text2 : "", text3 ? text3 : "");
    Log(buf);
}

void myerror(const char* text)
{
    eMessageBox box(text ? text : "", kErrorBoxCaption, kErrorBoxFlags, 1, 0);
    box.show();
    box.exec();
    box.hide();
}

void myerror(const char* text, int number)
{
    char buf[kTextSize];
    // Unlike Log, which joins its parts with a space, this joins them directly, so ("Code ", 5)
    // gives "Code 5".
    snprintf(buf, sizeof buf, "%s%d", text ? text : "", number);
    myerror(buf);
}

void myerror(const char* text, const char* text2)
{
    char buf[kTextSize];
    snprintf(buf, sizeof buf, "%s%s", text ? text : "", text2 ? text2 : "");
    myerror(buf);
}
