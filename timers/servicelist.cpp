/*
 * Finds a channel's identification in the host's service list. FindServiceIdentity reads lines
 * while keeping the one before, stops at the first line equal to the name, and splits the kept
 * line with SplitIdentityLine into four colon fields. LookupService opens the list, reports
 * failures and returns 0, 1 or -1.
 */
#include "timers/servicelist.h"

#include <cstring>

#include "common/boxenv.h"
#include "common/diagnostics.h"
#include "common/settings.h"
#include "common/textsize.h"

namespace {

}  // namespace

void SplitIdentityLine(const char* line, ServiceIdentity* out)
{
    if (!out)
        return;
    if (!line)
        line = "";
    const char* p = line;
    int n = 0;
    while (n < 4) {
        const char* colon = strchr(p, ':');
        size_t len = colon ? static_cast<size_t>(colon - p) : strlen(p);
        // A field that is too long is cut to kTextSize-1 bytes, and splitting goes on at its
        // colon.
        if (len > kTextSize - 1)
            len = kTextSize - 1;
        memcpy(out->field[n], p, len);
        out->field[n][len] = '\0';
        ++n;
        if (!colon)
            break;
        p = colon + 1;
    }
    // n is at least 1, since the loop always copies one field: "a:b" gives a, b, b, b, and an
    // empty line gives four empty fields.
    for (int i = n; i < 4; ++i)
        CopyText(out->field[i], out->field[n - 1], kTextSize);
}

bool FindServiceIdentity(FILE* f, const char* name, ServiceIdentity* out)
{
    if (!f || !name || name[0] == '\0')
        return false;
    char current[kTextSize] = "";
    char previous[kTextSize] = "";
    while (true) {
        // previous keeps the line read before current, so a name on the very first line yields
        // four empty fields.
        memcpy(previous, current, sizeof previous);
        if (!fgets(current, sizeof current, f))
            return false;
        StripEndl(current);
        if (strcmp(current, name) == 0)
            break;
    }
    SplitIdentityLine(previous, out);
    return true;
}

int LookupService(const char* fileName, const char* name, ServiceIdentity* out)
{
    FILE* f = BoxFopen(fileName, "r");
    if (!f) {
        myerror("Cannot open services file:", fileName);
        return -1;
    }
    const bool found = FindServiceIdentity(f, name, out);
    fclose(f);
    if (!found) {
        myerror("Cannot find channel in service table: ", name);
        return 1;
    }
    return 0;
}
