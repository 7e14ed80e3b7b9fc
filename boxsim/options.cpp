/*
 * Turns boxsim's arguments into Options. An option that takes a value accepts it as the next
 * argument or after "=". Keys come from --keys text or a --keys-file with '#' comments, and the
 * start clock is given in Unix seconds. parseOptions walks the arguments in order, so a repeated
 * option overwrites the earlier one, except keys, where each --keys or --keys-file appends to the
 * one list. Parsing stops at the first bad argument with its message in error, and out may already
 * hold the options before it.
 */
#include "boxsim/options.h"

#include <fstream>
#include <sstream>

namespace boxsim {

namespace {

bool isSeparator(char c)
{
    // Blanks, commas and every ASCII whitespace separate key names.
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool parseClock(const std::string& text, long long& out)
{
    // At most 18 digits keeps v * 10 + digit inside long long. No sign is accepted, so a negative
    // clock is rejected.
    if (text.empty() || text.size() > 18)
        return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

bool readFile(const std::string& path, std::string& out)
{
    // Read in binary, so the bytes reach the key parser unchanged; an empty file yields no keys.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

const char* usage()
{
    return "usage: boxsim [--root DIR] [--plugin FILE] [--keys \"KEY KEY ...\"]\n"
           "              [--keys-file FILE] [--trace FILE|-] [--clock T] [--no-web]\n"
           "Runs the plug-in on this PC: in the terminal, or with scripted keys.\n"
           "  --root DIR        the box's file system: absolute paths are taken in DIR\n"
           "  --plugin FILE     the plug-in to load (default: ../lib/udovor/udovor.so from\n"
           "                    boxsim's folder when installed, else the one built with it)\n"
           "  --keys \"...\"      remote-control keys to press, separated by blanks or commas\n"
           "  --keys-file FILE  the same, read from FILE ('#' starts a comment)\n"
           "  --trace FILE      write every toolkit event to FILE as JSON Lines (-: stdout)\n"
           "  --clock T         the box's clock starts at T (Unix seconds), not now\n"
           "  --no-web          host commands go to the real port 80 of localhost\n"
           "  --help            this help\n"
           "Keys, in any case: ok exit up down left right red green yellow blue 0..9 code:N.\n"
           "Without keys, on a terminal, the session is interactive.\n"
           "Exit status: 0 done, 2 bad usage, 3 a scripted session that did not end.\n";
}

// Each comment character is replaced by a blank rather than dropped, so a comment glued to a key
// still ends the word. The newline ends the comment and is kept: "ok#x\nup" becomes "ok  \nup",
// the keys ok and up.
std::string stripComments(const std::string& text)
{
    std::string out;
    bool comment = false;
    for (char c : text) {
        if (c == '\n')
            comment = false;
        else if (c == '#')
            comment = true;
        out += comment ? ' ' : c;
    }
    return out;
}

bool parseKeys(const std::string& text, std::vector<boxtk::KeyPress>& keys, std::string& error)
{
    std::string word;
    // The loop runs one step past the end, and that step acts as a final separator so the last
    // word is taken.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text[i])) {
            word += text[i];
            continue;
        }
        // Runs of separators, as in "ok,,up", give empty words, which are skipped.
        if (word.empty())
            continue;
        boxtk::KeyPress k;
        if (!boxtk::parseKey(word, k)) {
            error = "unknown key name \"" + word + "\"";
            return false;
        }
        keys.push_back(k);
        word.clear();
    }
    return true;
}

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        const size_t eq = name.find('=');
        // Only arguments that begin with "--" are split at '='; "-h=x" stays whole and fails as an
        // unknown option.
        if (name.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const bool takesValue = name == "--root" || name == "--plugin" || name == "--keys" ||
                                name == "--keys-file" || name == "--trace" || name == "--clock";
        if (takesValue && !inlineValue) {
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            // The next argument is taken as the value even when it looks like an option: "--keys
            // --trace" gives the keys "--trace", which then fails as an unknown key name.
            value = args[++i];
        }
        // Flags such as --no-web reject an inline value.
        if (!takesValue && inlineValue) {
            error = "option " + name + " takes no value";
            return false;
        }
        if (name == "--root") {
            out.root = value;
        } else if (name == "--plugin") {
            out.plugin = value;
        } else if (name == "--keys") {
            // Set even when the list stays empty, so "--keys ''" still gives a scripted session
            // rather than an interactive one.
            out.haveKeys = true;
            if (!parseKeys(value, out.keys, error))
                return false;
        } else if (name == "--keys-file") {
            std::string text;
            if (!readFile(value, text)) {
                error = "cannot read the keys file " + value;
                return false;
            }
            out.haveKeys = true;
            if (!parseKeys(stripComments(text), out.keys, error)) {
                // Names the file after parseKeys' message about the unknown key.
                error += " in " + value;
                return false;
            }
        } else if (name == "--trace") {
            // Rejects "--trace=" and an empty argument; "-" is accepted here as a name.
            if (value.empty()) {
                error = "option --trace needs a file name or -";
                return false;
            }
            out.trace = value;
        } else if (name == "--clock") {
            if (!parseClock(value, out.clock)) {
                error = "bad clock \"" + value + "\": give Unix seconds";
                return false;
            }
        } else if (name == "--no-web") {
            out.web = false;
        } else if (name == "--help" || name == "-h") {
            // Parsing goes on after --help, so a later bad option still fails.
            out.help = true;
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    return true;
}

}  // namespace boxsim
