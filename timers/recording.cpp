/*
 * Works out recording windows in 32-bit seconds and checks them against the timers already set.
 * MakeRecordingInterval moves an event's start by the start offset and the local offset and
 * stretches its length by both timer offsets, and ReadRecordingInterval takes these offsets from
 * settings. Wrap32 folds the 64-bit sums back into an int, so that overflow wraps as 32-bit
 * arithmetic would. The name helpers cut a channel number off a title and map a name through
 * settings.
 */
#include "timers/recording.h"

#include <cstring>

#include "common/settings.h"

int Wrap32(long long value)
{
    // Keeps the low 32 bits; values from 0x80000000 upward become negative, so 0x80000000 gives
    // -2147483648 and 0x100000005 gives 5.
    const unsigned long long low = static_cast<unsigned long long>(value) & 0xFFFFFFFFull;
    return low >= 0x80000000ull ? static_cast<int>(static_cast<long long>(low) - 0x100000000ll)
                                : static_cast<int>(low);
}

RecordingInterval MakeRecordingInterval(int start, int minutes, int startOffset, int endOffset, int localOffset)
{
    RecordingInterval r;
    // Example: start 1000, 30 minutes, startOffset -300, endOffset 600, localOffset 3600 give
    // begin 4300 and length 1800+600+300 = 2700, ending at 7000, which is the shifted event end
    // 6400 plus endOffset.
    r.begin = Wrap32(static_cast<long long>(start) + startOffset + localOffset);
    r.length = Wrap32(static_cast<long long>(Wrap32(static_cast<long long>(minutes) * 60)) + endOffset - startOffset);
    return r;
}

RecordingInterval ReadRecordingInterval(int start, int minutes)
{
    // Each offset falls back to "0" when it is not set.
    const int startOffset = ReadINIInt("startOffsetTmr", "0");
    const int endOffset = ReadINIInt("endOffsetTmr", "0");
    const int localOffset = ReadINIInt("localOffset", "0");
    return MakeRecordingInterval(start, minutes, startOffset, endOffset, localOffset);
}

bool TimerClashes(int begin, int length, int b, int d)
{
    const int end = Wrap32(static_cast<long long>(begin) + length);
    const int timerEnd = Wrap32(static_cast<long long>(b) + d);
    // A clash is a begin strictly inside the timer, an end strictly inside it, or the new window
    // covering it. Windows that only touch do not clash: begin 100 with length 50 against a timer
    // at 150 is free, while identical windows clash through the third test.
    return (b < begin && begin < timerEnd) || (b < end && end < timerEnd) || (begin <= b && end >= timerEnd);
}

bool AnyTimerClashes(const std::vector<TimerPair>& timers, int begin, int length)
{
    bool clash = false;
    for (const TimerPair& t : timers)
        clash = TimerClashes(begin, length, t.begin, t.length) || clash;
    return clash;
}

void ChannelNameFromTitle(const char* title, char* out, size_t size)
{
    if (!title)
        title = "";
    const char* name = title;
    // After the first dot the dot and the next character are skipped, so "12. Rai 1" gives "Rai
    // 1". A title with no dot is kept whole.
    if (const char* dot = strchr(title, '.'))
        name = dot[1] ? dot + 2 : dot + 1;
    CopyText(out, name, size);
}

void MapChannelName(const char* name, char* out, size_t size)
{
    if (!name || name[0] == '\0') {
        CopyText(out, "", size);
        return;
    }
    // A null or empty name yields empty text without a lookup. Otherwise the setting named by the
    // channel name is read, with the name itself as the second argument.
    CopyText(out, ReadINIValue(name, name), size);
}
