/*
 * Console output for the grabber. Line ends any running count before it prints a prefixed line.
 * Count rewrites one terminal line with a carriage return, or prints only every kCountStep on a
 * pipe, and Total closes the count. The counting_ and printed_ fields link these calls, so a count
 * line is ended only once and a total already printed is not repeated.
 */
#include "tools/grab/console.h"

#include <unistd.h>

Console::Console(FILE* out) : out_(out), tty_(isatty(fileno(out)) == 1) {}

void Console::EndCount()
{
    if (counting_ && tty_)
        fputc('\n', out_);
    counting_ = false;
}

void Console::Line(const std::string& text)
{
    EndCount();
    printed_ = -1;
    fprintf(out_, "udovor-grab: %s\n", text.c_str());
    fflush(out_);
}

void Console::Count(const char* what, int n)
{
    if (tty_) {
        fprintf(out_, "\r  %s: %d", what, n);
        fflush(out_);
        counting_ = true;
    } else if (n % kCountStep == 0) {
        fprintf(out_, "  %s: %d\n", what, n);
        fflush(out_);
        printed_ = n;
    }
}

void Console::Total(const char* what, int n)
{
    if (tty_) {
        fprintf(out_, "\r  %s: %d\n", what, n);
    } else if (n != printed_) {
        fprintf(out_, "  %s: %d\n", what, n);
    }
    counting_ = false;
    printed_ = -1;
    fflush(out_);
}

Console& GrabConsole()
{
    static Console console(stderr);
    return console;
}

std::string OneLine(const char* text)
{
    std::string s;
    // A null text gives an empty string; "a\tb\x01 \n" becomes "a b?".
    for (const char* p = text ? text : ""; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n' || c == '\r' || c == '\t')
            s += ' ';
        else
            s += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}
