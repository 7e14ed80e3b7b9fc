// Settings and label lookup: key=value lines in two small text files, each
// lookup naming its built-in default. A file is read again whenever it may
// have changed since it was last read, so an edit counts at the next lookup.
#ifndef UDOVOR_COMMON_SETTINGS_H
#define UDOVOR_COMMON_SETTINGS_H

#include <cstddef>

const char kSettingsFile[] = "/var/korvadel/tivumo.conf";
const char kLabelFile[] = "/var/korvadel/tivumo_lang.conf";

// The value of the key's last line, or the empty text. Keys beginning with
// "lb" are looked up in the label file (the settings file when there is no
// label file); all others in the settings file. Returns a shared area that
// the next lookup overwrites.
char* ReadINIValue(const char* key);

// As above, the default when the value is empty. Shared area too.
char* ReadINIValue(const char* key, const char* def);

// The lookup read as a base-10 integer: leading blanks skipped, an optional
// sign, digits up to the first non-digit; no digits give 0.
int ReadINIInt(const char* key, const char* def);

// A text read as the lookups read numbers.
int TextToInt(const char* text);
// The same of at most length bytes (up to a zero byte).
int TextToInt(const char* text, size_t length);

// Cut at the first carriage return or line feed.
char* StripEndl(char* text);
// Drop the leading '0' characters in place.
char* StripZero(char* text);

// Copy at most size-1 bytes and always terminate (size > 0).
void CopyText(char* dst, const char* src, unsigned long size);

#endif
