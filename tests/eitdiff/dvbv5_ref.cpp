/*
 * Decodes EIT and SDT sections with libdvbv5 into plain structures and compares them field by
 * field with this program's own decoded sections. DecodeEit and DecodeSdt give libdvbv5 the
 * section without its 4-byte CRC, copy the header, the events or services and the short, extended,
 * content and service descriptors into owned strings, then free libdvbv5's table. Compare walks
 * both sides in the same order and returns the first mismatch as "field: ours X, libdvbv5 Y", or
 * an empty string. Texts are compared after DvbText converts ours to UTF-8 and Normalise reshapes
 * libdvbv5's; passing texts as false blanks both sides. All parsing shares one dummy front end,
 * set up on first use.
 */
#include "tests/eitdiff/dvbv5_ref.h"

#include <libdvbv5/crc32.h>
#include <libdvbv5/desc_event_extended.h>
#include <libdvbv5/desc_event_short.h>
#include <libdvbv5/desc_service.h>
#include <libdvbv5/descriptors.h>
#include <libdvbv5/dvb-fe.h>
#include <libdvbv5/eit.h>
#include <libdvbv5/sdt.h>

#include <cstdarg>
#include <ctime>

namespace ref {

namespace {

// Log function that drops every libdvbv5 message.
void Silent(int, const char*, ...) {}

// One dummy front end for the whole run: its charsets are the parsers'.
struct dvb_v5_fe_parms* Parms()
{
    // A function-local static, so the lambda runs once on first call and the front end lasts the
    // whole run. The output charset is UTF-8, so libdvbv5's strings can be set against our UTF-8
    // conversion.
    static struct dvb_v5_fe_parms* p = [] {
        struct dvb_v5_fe_parms* q = dvb_fe_dummy();
        q->default_charset = const_cast<char*>("ISO-6937");  // its own table 00, with the euro sign
        q->output_charset = const_cast<char*>("UTF-8");
        q->logfunc = Silent;
        q->verbose = 0;
        return q;
    }();
    return p;
}

// libdvbv5 leaves absent strings null; they become empty so that they compare equal to an empty
// text of ours.
std::string S(const char* s)
{
    return s ? s : "";
}

// Up to three language bytes, stopping early at a NUL byte.
std::string Lang(const unsigned char* l)
{
    return std::string(reinterpret_cast<const char*>(l), strnlen(reinterpret_cast<const char*>(l), 3));
}

// Like the test encoder, but it also covers four-byte sequences; e.g. 0xE08A lies between 0x800
// and 0x10000, so it gives 0xEE 0x82 0x8A.
void Utf8(std::string* out, uint32_t cp)
{
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | cp >> 6);
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | cp >> 12);
        *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | cp >> 18);
        *out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Returns from the enclosing function at the first mismatch, so each Compare reports only one
// difference; both sides are compared with == and printed through a Show overload for their type.
#define DIFF(what, a, b)                                                                    \
    do {                                                                                    \
        if (!((a) == (b)))                                                                  \
            return std::string(what) + ": ours " + Show(a) + ", libdvbv5 " + Show(b);       \
    } while (0)

// Quotes the string and writes bytes outside printable ASCII as \xNN, so invisible or non-ASCII
// bytes can be read in a failure message.
std::string Show(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        char buf[8];
        snprintf(buf, sizeof buf, c < 0x20 || c > 0x7E ? "\\x%02X" : "%c", c);
        out += buf;
    }
    return out + "\"";
}
// Numbers are shown through long long, so bool and uint8_t fields print as digits, not as
// characters.
template <typename T>
std::string Show(T v)
{
    return std::to_string(static_cast<long long>(v));
}

// Modified Julian Day bounds, checked against each event's start day in Compare.
const int64_t kAnnexCFirstMjd = 15079;  // 1900-03-01
const int64_t kAnnexCLastMjd = 88127;   // 2100-02-28

// When false, Text and Their both return empty strings, so texts drop out of the comparison; each
// Compare call sets it, and it keeps that value until the next call.
bool g_texts = true;

std::string Text(DvbText& utf8, const std::string& raw)
{
    return g_texts ? utf8.Convert(raw) : "";
}

std::string Their(const std::string& s)
{
    return g_texts ? Normalise(s) : "";
}

}  // namespace

// Decodes libdvbv5's UTF-8 into code points. CR LF, lone CR, LF, U+008A and U+E08A each become one
// newline, and C0 controls, DEL, C1 controls and U+E080 to U+E09F are dropped. The rest is encoded
// again; e.g. "a\r\nb": at the CR the next byte is LF, so the CR is skipped and the LF gives the
// newline, yielding "a\nb".
std::string Normalise(const std::string& in)
{
    std::string out;
    for (size_t i = 0; i < in.size();) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        uint32_t cp = c;
        size_t n = 1;
        // A lead byte with too few bytes after it for its sequence is taken alone, as its own
        // value.
        if (c >= 0xF0 && i + 3 < in.size() + 0) {
            cp = (c & 0x07u) << 18 | (in[i + 1] & 0x3Fu) << 12 | (in[i + 2] & 0x3Fu) << 6 | (in[i + 3] & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < in.size()) {
            cp = (c & 0x0Fu) << 12 | (in[i + 1] & 0x3Fu) << 6 | (in[i + 2] & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < in.size()) {
            cp = (c & 0x1Fu) << 6 | (in[i + 1] & 0x3Fu);
            n = 2;
        }
        i += n;
        if (cp == 0x0D && i < in.size() && in[i] == '\n')
            continue;
        if (cp == 0x0A || cp == 0x0D || cp == 0x8A || cp == 0xE08A) {
            out += '\n';
            continue;
        }
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || (cp >= 0xE080 && cp <= 0xE09F))
            continue;
        Utf8(&out, cp);
    }
    return out;
}

// Running the CRC over the whole section, its CRC field included, from 0xFFFFFFFF gives 0 when the
// section is intact; anything shorter than the CRC fails.
bool CrcOk(const uint8_t* section, size_t size)
{
    return size >= 4 && dvb_crc32(const_cast<uint8_t*>(section), size, 0xFFFFFFFFu) == 0;
}

// Returns false for a section shorter than its CRC or one libdvbv5 refuses; on success *out is
// reset first, so nothing from an earlier call remains.
bool DecodeEit(const uint8_t* section, size_t size, Eit* out)
{
    if (size < 4)
        return false;
    struct dvb_table_eit* eit = nullptr;
    // libdvbv5 takes the section without its CRC_32.
    if (dvb_table_eit_init(Parms(), section, static_cast<ssize_t>(size - 4), &eit) < 0 || !eit)
        return false;
    *out = Eit();
    out->tableId = eit->header.table_id;
    out->version = eit->header.version;
    out->current = eit->header.current_next;
    out->sectionNumber = eit->header.section_id;
    out->lastSectionNumber = eit->header.last_section;
    out->serviceId = eit->header.id;
    out->transportStreamId = eit->transport_id;
    out->originalNetworkId = eit->network_id;
    out->segmentLastSectionNumber = eit->last_segment;
    out->lastTableId = eit->last_table_id;
    for (struct dvb_table_eit_event* ev = eit->event; ev; ev = ev->next) {
        Event e;
        e.eventId = ev->event_id;
        struct tm t = ev->start;
        // libdvbv5 gives the start as broken-down UTC; timegm turns it back into epoch seconds
        // without applying the local zone.
        e.start = static_cast<int64_t>(timegm(&t));
        e.duration = ev->duration;
        e.runningStatus = ev->running_status;
        e.freeCaMode = ev->free_CA_mode;
        // Only short, extended and content descriptors are kept, in broadcast order, so Compare
        // can pair them with ours by index.
        for (struct dvb_desc* d = ev->descriptor; d; d = d->next) {
            if (d->type == kShortEventDescriptorTag) {
                auto* s = reinterpret_cast<struct dvb_desc_event_short*>(d);
                e.shortEvents.push_back({Lang(s->language), S(s->name), S(s->text)});
            } else if (d->type == kExtendedEventDescriptorTag) {
                auto* x = reinterpret_cast<struct dvb_desc_event_extended*>(d);
                ExtendedEvent r;
                r.number = x->id;
                r.lastNumber = x->last_id;
                r.language = Lang(x->language);
                r.text = S(x->text);
                // Each item becomes a (description, item) pair, read as first and second in
                // Compare.
                for (int i = 0; i < x->num_items; ++i)
                    r.items.emplace_back(S(x->items[i].description), S(x->items[i].item));
                e.extendedEvents.push_back(r);
            } else if (d->type == kContentDescriptorTag) {
                // An odd byte at the end of a descriptor is no entry.
                e.content.insert(e.content.end(), d->data, d->data + (d->length & ~1u));
            }
        }
        out->events.push_back(e);
    }
    // Freed only after every string has been copied into a std::string, so *out keeps no pointer
    // into the table.
    dvb_table_eit_free(eit);
    return true;
}

bool DecodeSdt(const uint8_t* section, size_t size, Sdt* out)
{
    if (size < 4)
        return false;
    struct dvb_table_sdt* sdt = nullptr;
    // As in DecodeEit, the CRC is left off; for the SDT the header id is the transport_stream_id.
    if (dvb_table_sdt_init(Parms(), section, static_cast<ssize_t>(size - 4), &sdt) < 0 || !sdt)
        return false;
    *out = Sdt();
    out->tableId = sdt->header.table_id;
    out->version = sdt->header.version;
    out->sectionNumber = sdt->header.section_id;
    out->lastSectionNumber = sdt->header.last_section;
    out->transportStreamId = sdt->header.id;
    out->originalNetworkId = sdt->network_id;
    for (struct dvb_table_sdt_service* s = sdt->service; s; s = s->next) {
        Service v;
        v.serviceId = s->service_id;
        v.eitSchedule = s->EIT_schedule;
        v.eitPresentFollowing = s->EIT_present_following;
        v.runningStatus = s->running_status;
        v.freeCaMode = s->free_CA_mode;
        for (struct dvb_desc* d = s->descriptor; d; d = d->next) {
            // Only the first service descriptor of each service is kept, as ours holds a single
            // one.
            if (d->type != kServiceDescriptorTag || v.haveServiceDescriptor)
                continue;
            auto* sd = reinterpret_cast<struct dvb_desc_service*>(d);
            v.haveServiceDescriptor = true;
            v.serviceType = sd->service_type;
            v.provider = S(sd->provider);
            v.name = S(sd->name);
        }
        out->services.push_back(v);
    }
    dvb_table_sdt_free(sdt);
    return true;
}

// Header fields come first. Counts are compared before the per-element fields, so indexing theirs
// by ours' index stays in range.
std::string Compare(const EitSection& ours, const Eit& theirs, DvbText& utf8, bool texts)
{
    g_texts = texts;
    DIFF("table_id", ours.header.tableId, theirs.tableId);
    DIFF("service_id", ours.header.extension, theirs.serviceId);
    DIFF("version_number", ours.header.version, theirs.version);
    DIFF("current_next_indicator", ours.header.current, theirs.current);
    DIFF("section_number", ours.header.sectionNumber, theirs.sectionNumber);
    DIFF("last_section_number", ours.header.lastSectionNumber, theirs.lastSectionNumber);
    DIFF("transport_stream_id", ours.transportStreamId, theirs.transportStreamId);
    DIFF("original_network_id", ours.originalNetworkId, theirs.originalNetworkId);
    DIFF("segment_last_section_number", ours.segmentLastSectionNumber, theirs.segmentLastSectionNumber);
    DIFF("last_table_id", ours.lastTableId, theirs.lastTableId);
    DIFF("events", ours.events.size(), theirs.events.size());
    for (size_t i = 0; i < ours.events.size(); ++i) {
        const EitEvent& a = ours.events[i];
        const Event& b = theirs.events[i];
        const std::string at = "event " + std::to_string(i) + " ";
        DIFF(at + "event_id", a.eventId, b.eventId);
        // The date formulas of EN 300 468 annex C hold from 1900-03-01 to
        // 2100-02-28 only; ours is exact beyond.
        const int64_t mjd = a.start / 86400 + 40587 - (a.start % 86400 < 0 ? 1 : 0);
        if (a.startKnown && mjd >= kAnnexCFirstMjd && mjd <= kAnnexCLastMjd)
            DIFF(at + "start_time", a.start, b.start);
        // A negative duration on our side skips the check; theirs is cast so both sides compare as
        // signed.
        if (a.duration >= 0)
            DIFF(at + "duration", a.duration, static_cast<int32_t>(b.duration));
        DIFF(at + "running_status", a.runningStatus, b.runningStatus);
        DIFF(at + "free_CA_mode", a.freeCaMode, b.freeCaMode);
        DIFF(at + "short events", a.shortEvents.size(), b.shortEvents.size());
        for (size_t k = 0; k < a.shortEvents.size(); ++k) {
            DIFF(at + "short language", std::string(a.shortEvents[k].language), b.shortEvents[k].language);
            DIFF(at + "event_name", Text(utf8, a.shortEvents[k].name), Their(b.shortEvents[k].name));
            DIFF(at + "short text", Text(utf8, a.shortEvents[k].text), Their(b.shortEvents[k].text));
        }
        DIFF(at + "extended events", a.extendedEvents.size(), b.extendedEvents.size());
        for (size_t k = 0; k < a.extendedEvents.size(); ++k) {
            const ExtendedEventDescriptor& x = a.extendedEvents[k];
            const ExtendedEvent& y = b.extendedEvents[k];
            DIFF(at + "descriptor_number", x.number, y.number);
            DIFF(at + "last_descriptor_number", x.lastNumber, y.lastNumber);
            DIFF(at + "extended language", std::string(x.language), y.language);
            DIFF(at + "extended text", Text(utf8, x.text), Their(y.text));
            DIFF(at + "items", x.items.size(), y.items.size());
            for (size_t j = 0; j < x.items.size(); ++j) {
                DIFF(at + "item description", Text(utf8, x.items[j].description), Their(y.items[j].first));
                DIFF(at + "item", Text(utf8, x.items[j].item), Their(y.items[j].second));
            }
        }
        // Our content entries are packed back into the two bytes each one takes in the descriptor:
        // level1 in the high nibble, level2 in the low one, then the user byte; e.g. level1 4 and
        // level2 0 give 0x40.
        std::vector<uint8_t> content;
        for (const ContentEntry& c : a.content) {
            content.push_back(static_cast<uint8_t>(c.level1 << 4 | c.level2));
            content.push_back(c.user);
        }
        const std::vector<uint8_t>& theirContent = b.content;
        DIFF(at + "content entries", content.size(), theirContent.size());
        for (size_t j = 0; j < content.size(); ++j)
            DIFF(at + "content byte", content[j], theirContent[j]);
    }
    return "";
}

// Services are paired by index. The service type, provider and name are compared only when both
// sides agree that a service descriptor is present and ours has one.
std::string Compare(const SdtSection& ours, const Sdt& theirs, DvbText& utf8, bool texts)
{
    g_texts = texts;
    DIFF("table_id", ours.header.tableId, theirs.tableId);
    DIFF("transport_stream_id", ours.header.extension, theirs.transportStreamId);
    DIFF("version_number", ours.header.version, theirs.version);
    DIFF("section_number", ours.header.sectionNumber, theirs.sectionNumber);
    DIFF("last_section_number", ours.header.lastSectionNumber, theirs.lastSectionNumber);
    DIFF("original_network_id", ours.originalNetworkId, theirs.originalNetworkId);
    DIFF("services", ours.services.size(), theirs.services.size());
    for (size_t i = 0; i < ours.services.size(); ++i) {
        const SdtService& a = ours.services[i];
        const Service& b = theirs.services[i];
        const std::string at = "service " + std::to_string(i) + " ";
        DIFF(at + "service_id", a.serviceId, b.serviceId);
        DIFF(at + "EIT_schedule_flag", a.eitSchedule, b.eitSchedule);
        DIFF(at + "EIT_present_following_flag", a.eitPresentFollowing, b.eitPresentFollowing);
        DIFF(at + "running_status", a.runningStatus, b.runningStatus);
        DIFF(at + "free_CA_mode", a.freeCaMode, b.freeCaMode);
        DIFF(at + "service descriptor", a.haveServiceDescriptor, b.haveServiceDescriptor);
        if (!a.haveServiceDescriptor)
            continue;
        DIFF(at + "service_type", a.service.serviceType, b.serviceType);
        DIFF(at + "provider", Text(utf8, a.service.provider), Their(b.provider));
        DIFF(at + "service name", Text(utf8, a.service.name), Their(b.name));
    }
    return "";
}

}  // namespace ref
