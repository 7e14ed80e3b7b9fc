// The settings and label lookup on a fuzzed settings file (labels fall back
// to it when there is no label file).
#include <cstring>
#include <string>

#include "fuzz/common/fuzzcommon.h"
#include "common/settings.h"

namespace {

// Includes a one-letter key, an empty key and mixed-case names, so both matching and missing keys
// are exercised.
const char* const kKeys[] = {"epgFileName", "channelListPosX", "dvbDevice", "localOffset", "multiEpg",
                             "lbExit",      "LbSun",           "a",         "",           "noThemes"};

// Whether the text holds a line "key=value" (ended by CR, LF or the end).
bool HasLine(const std::string& text, const std::string& key, const std::string& value)
{
    const std::string want = key + "=" + value;
    // Tries every occurrence, because an earlier one may sit mid-line; in "x=1\na=2\r\n", key a
    // and value 2 match at offset 4, after a '\n' and before a '\r'.
    for (size_t at = text.find(want); at != std::string::npos; at = text.find(want, at + 1)) {
        const bool lineStart = at == 0 || text[at - 1] == '\n';
        const size_t end = at + want.size();
        const bool lineEnd = end == text.size() || text[end] == '\r' || text[end] == '\n' || text[end] == '\0';
        if (lineStart && lineEnd)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Begin();
    fuzz::WriteBoxFile(kSettingsFile, data, size);
    // Without a label file, labels fall back to the settings file.
    fuzz::RemoveBoxFile(kLabelFile);
    const std::string text(reinterpret_cast<const char*>(data), size);

    for (const char* key : kKeys) {
        const std::string value = ReadINIValue(key);
        fuzz::Check(value.size() < 1000, "value fits the area");
        fuzz::Check(value.find_first_of("\r\n") == std::string::npos, "value cut at its line end");
        if (!value.empty())
            fuzz::Check(HasLine(text, key, value), "value comes from a line of its key");
        const std::string withDefault = ReadINIValue(key, "default");
        // The default must appear exactly when the plain read gives an empty value.
        fuzz::Check(withDefault == (value.empty() ? "default" : value), "default only for an empty value");
        // Its result is ignored; the call only has to run to the end.
        ReadINIInt(key, "7");

        // The buffer matches the 1000-byte bound checked above, so the copy and stripping routines
        // are run on every value.
        char copy[1000];
        CopyText(copy, withDefault.c_str(), sizeof copy);
        StripEndl(copy);
        StripZero(copy);
    }
    return 0;
}
