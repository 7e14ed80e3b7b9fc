/*
 * Decodes the TOT's UTC and picks one local time offset entry from its descriptor area. The entry
 * picked is either the first whose country and region are in a fixed list, or the one matching a
 * zone parsed by ParseTotZone. The entry's BCD offsets become signed seconds, and ClockCorrection
 * gives the whole-hour gap between the broadcast UTC and the box clock.
 */
#include "capture/tot.h"

#include <climits>

#include "capture/bytereader.h"

namespace {

const int kMaxRegion = 63;  // six bits

struct CountryRegion {
    const char* code;
    int region;
};

// The countries whose offsets the guide uses; no order of preference.
const CountryRegion kCountries[] = {
    {"FRA", 0}, {"POL", 0}, {"NLD", 0}, {"NED", 0}, {"GER", 0}, {"DEU", 0},
    {"ITA", 0}, {"DNK", 0}, {"SWE", 0}, {"FIN", 0}, {"NOR", 0}, {"ESP", 1},
};

}  // namespace

void DecodeLtoEntry(const uint8_t* p, item_local_time_offset_struct* e)
{
    ByteReader r(p, kLtoEntrySize);
    for (int i = 0; i < kCountryCodeSize; ++i)
        e->country_code[i] = static_cast<char>(r.u8());
    uint8_t b = r.u8();
    e->country_region_id = static_cast<uint8_t>(Bits(b, 7, 2));
    e->local_time_offset_polarity = static_cast<uint8_t>(Bits(b, 0, 0));
    e->local_time_offset = r.u16();
    e->time_of_change = r.mjdTime();
    e->next_time_offset = r.u16();
}

int timezonecmp(const item_local_time_offset_struct* e, const char* code, int region)
{
    // A null entry or code counts as no match.
    if (!e || !code)
        return 1;
    for (int i = 0; i < kCountryCodeSize; ++i)
        if (code[i] == '\0' || e->country_code[i] != code[i])
            return 1;
    return e->country_region_id == region ? 0 : 1;
}

bool UsableTimeZone(const item_local_time_offset_struct* e)
{
    for (const CountryRegion& c : kCountries)
        if (timezonecmp(e, c.code, c.region) == 0)
            return true;
    return false;
}

int EntryLocalOffset(const item_local_time_offset_struct* e)
{
    int s = BcdOffsetSeconds(e->local_time_offset);
    return e->local_time_offset_polarity ? -s : s;
}

int EntryNextOffset(const item_local_time_offset_struct* e)
{
    int s = BcdOffsetSeconds(e->next_time_offset);
    // The entry has a single polarity bit, so it signs the next offset as well.
    return e->local_time_offset_polarity ? -s : s;
}

bool ParseTotZone(const char* text, TotZone* out)
{
    if (!text)
        return false;
    TotZone z;
    for (int i = 0; i < kCountryCodeSize; ++i) {
        char c = text[i];
        // Lower-case letters are folded, so "dEu" is stored as "DEU".
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            return false;
        z.country[i] = c;
    }
    const char* p = text + kCountryCodeSize;
    // The region is optional; without a slash it stays -1.
    if (*p == '/') {
        ++p;
        int region = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9' && digits < 3; ++p, ++digits)
            region = region * 10 + (*p - '0');
        // At most three digits are read, so "ESP/0063" stops at region 6 and then fails the check
        // for a terminator.
        if (digits == 0 || region > kMaxRegion)
            return false;
        z.region = region;
    }
    if (*p != '\0')
        return false;
    *out = z;
    return true;
}

namespace {

bool InZone(const item_local_time_offset_struct& e, const TotZone* zone)
{
    if (!zone)
        return UsableTimeZone(&e);
    // With region -1, the entry's own region is passed as the wanted one, so only the country
    // letters decide.
    return timezonecmp(&e, zone->country, zone->region < 0 ? e.country_region_id : zone->region) == 0;
}

}  // namespace

int DecodeTot(const uint8_t* section, size_t length, TotInfo* out)
{
    return DecodeTotFor(section, length, nullptr, out);
}

int DecodeTotFor(const uint8_t* section, size_t length, const TotZone* zone, TotInfo* out)
{
    *out = TotInfo();
    ByteReader r(section, length);
    r.skip(kTotUtcOffset);
    int32_t utc = r.mjdTime();
    if (!r.ok())
        return -1;
    out->haveUtc = true;
    out->utc = utc;
    // With 14 bytes or fewer there is no descriptor area. The UTC is still kept in out, though -1
    // is returned.
    if (length <= kTotFixedSize)
        return -1;

    // Example: a 40-byte section gives a 26-byte area starting at byte 10; the last four bytes,
    // the CRC, are left out.
    ByteReader area(section + kTotDescriptorsOffset, length - kTotFixedSize);
    while (area.remaining() > 0) {
        uint8_t tag = area.u8();
        uint8_t len = area.u8();
        if (!area.ok())
            break;
        // The descriptor length is clipped to what is left of the area. An overlong descriptor
        // then yields only the entries that fit, and the skip that follows ends the loop.
        size_t inArea = len < area.remaining() ? len : area.remaining();
        if (tag == kLocalTimeOffsetTag) {
            const uint8_t* p = area.here();
            // Example: a 28-byte descriptor holds two whole entries (26 bytes); the remaining two
            // bytes go with the skip below.
            for (size_t i = 0; i + kLtoEntrySize <= inArea; i += kLtoEntrySize) {
                item_local_time_offset_struct e;
                DecodeLtoEntry(p + i, &e);
                // The first match across all descriptors wins, and later entries are not read.
                if (InZone(e, zone)) {
                    out->entry = e;
                    return 0;
                }
            }
        }
        area.skip(inArea);
    }
    return -1;
}

// A broadcast UTC some 68 years away from the box clock (a damaged date)
// would not fit an int: the correction stops at whole hours that still
// leave room for an entry's offset (at most 165 BCD hours and minutes)
// to be added, instead of wrapping round to a figure of any sign. A box
// clock that starts at 1970 is well within it.
int ClockCorrection(int32_t utc, long now)
{
    const long long kEntryRoom = 1000000;
    // The limit is 2146482000 s, a whole number of hours more than a million seconds below
    // INT_MAX.
    const long long kLimit = (INT_MAX - kEntryRoom) / 3600 * 3600;
    // Adding 1800 before the truncating division rounds by half hours. Example: 5400 s ahead gives
    // 7200, 5399 s ahead gives 3600, and 1800 s behind gives 0.
    long long hours = (static_cast<long long>(utc) - now + 1800) / 3600 * 3600;
    if (hours > kLimit)
        hours = kLimit;
    if (hours < -kLimit)
        hours = -kLimit;
    return static_cast<int>(hours);
}
