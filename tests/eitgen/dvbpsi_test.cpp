// The generator's EIT demo stream decoded by an independent decoder of the
// field, libdvbpsi (test-only): every sub-table comes out complete with good
// CRCs, and its events, texts, genres, service names and time tables are the
// guide's.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

extern "C" {
#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/eit.h>
#include <dvbpsi/sdt.h>
#include <dvbpsi/tot.h>
#include <dvbpsi/dr_48.h>
#include <dvbpsi/dr_4d.h>
#include <dvbpsi/dr_4e.h>
#include <dvbpsi/dr_54.h>
#include <dvbpsi/dr_58.h>
}

#include "tests/eitgen/dvbstring.h"
#include "tools/streamgen/eit.h"
#include "tools/streamgen/eitguide.h"
#include "tools/streamgen/sampleguides.h"
#include "tools/streamgen/tsmux.h"

using namespace streamgen;

namespace {

const int64_t kTime = 1711000000;  // Thursday 2024-03-21 05:46:40 UTC: a change of offset that week

// Filled by the callbacks below, which reach it through the handle's p_sys and the demux's data
// pointer; Decode returns it once every handle is freed.
struct Decoded {
    std::vector<std::string> problems;  // libdvbpsi's errors and warnings
    // Counts how often each sub-table was completed; the tests only need the count to be above
    // zero.
    std::map<std::pair<int, int>, int> eitTables;  // (table id, service) -> times decoded
    // (service, event id) -> start, duration, descriptors' raw bytes by tag
    struct Event {
        int64_t start = 0;
        int64_t duration = 0;
        std::vector<std::pair<uint8_t, std::vector<uint8_t>>> descriptors;
    };
    // Keyed by (service, event id); seeing an event again replaces its entry.
    std::map<std::pair<int, int>, Event> events;
    // A later SDT naming the same service overwrites the earlier entry.
    std::map<int, std::pair<int, std::string>> services;  // id -> SDT table id, name
    std::vector<int64_t> tdt;
    std::vector<std::vector<uint8_t>> totOffsets;  // raw 0x58 bodies
    std::vector<int64_t> tot;
};

// Reads two BCD digits: 0x45 gives 45.
int Bcd(unsigned v) { return static_cast<int>((v >> 4) * 10 + (v & 0x0F)); }

// The top 16 of the 40 bits are the Modified Julian Date, 40587 being 1970-01-01, and the low 24
// are hh mm ss in BCD: MJD 40588 with 0x123456 gives 86400 + 45296 = 131696.
int64_t MjdTime(uint64_t raw)
{
    int64_t mjd = static_cast<int64_t>(raw >> 24);
    return (mjd - 40587) * 86400 + Bcd((raw >> 16) & 0xFF) * 3600 + Bcd((raw >> 8) & 0xFF) * 60 + Bcd(raw & 0xFF);
}

// The same BCD hh mm ss without a date: 0x013000 gives 5400.
int64_t BcdDuration(uint32_t raw)
{
    return Bcd((raw >> 16) & 0xFF) * 3600 + Bcd((raw >> 8) & 0xFF) * 60 + Bcd(raw & 0xFF);
}

void OnMessage(dvbpsi_t* h, const dvbpsi_msg_level_t level, const char* msg)
{
    // Only errors and warnings are kept; the first of them is printed if the completeness test
    // fails.
    if (level <= DVBPSI_MSG_WARN)
        static_cast<Decoded*>(h->p_sys)->problems.push_back(msg);
}

void OnEit(void* data, dvbpsi_eit_t* eit)
{
    Decoded* d = static_cast<Decoded*>(data);
    // For an EIT sub-table the extension is the service id.
    ++d->eitTables[{eit->i_table_id, eit->i_extension}];
    for (dvbpsi_eit_event_t* e = eit->p_first_event; e; e = e->p_next) {
        Decoded::Event& out = d->events[{eit->i_extension, e->i_event_id}];
        out.start = MjdTime(e->i_start_time);
        out.duration = BcdDuration(e->i_duration);
        // The stream is pushed twice, so a second decoding replaces the descriptors rather than
        // adding to them.
        out.descriptors.clear();
        for (dvbpsi_descriptor_t* r = e->p_first_descriptor; r; r = r->p_next)
            out.descriptors.push_back({r->i_tag, std::vector<uint8_t>(r->p_data, r->p_data + r->i_length)});
    }
    // The callback is handed the table and frees it once read.
    dvbpsi_eit_delete(eit);
}

void OnSdt(void* data, dvbpsi_sdt_t* sdt)
{
    Decoded* d = static_cast<Decoded*>(data);
    for (dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next)
        for (dvbpsi_descriptor_t* r = s->p_first_descriptor; r; r = r->p_next)
            if (r->i_tag == kServiceDescriptorTag) {
                dvbpsi_service_dr_t* dr = dvbpsi_DecodeServiceDr(r);
                if (dr)
                    d->services[s->i_service_id] = {sdt->i_table_id,
                                                    dvbstring::ToUtf8(dr->i_service_name, dr->i_service_name_length)};
            }
    dvbpsi_sdt_delete(sdt);
}

void OnTimeTable(void* data, dvbpsi_tot_t* tot)
{
    Decoded* d = static_cast<Decoded*>(data);
    (tot->i_table_id == kTdtTableId ? d->tdt : d->tot).push_back(MjdTime(tot->i_utc_time));
    for (dvbpsi_descriptor_t* r = tot->p_first_descriptor; r; r = r->p_next)
        if (r->i_tag == 0x58)
            d->totOffsets.push_back(std::vector<uint8_t>(r->p_data, r->p_data + r->i_length));
    dvbpsi_tot_delete(tot);
}

void OnNewSubtable(dvbpsi_t* h, uint8_t tableId, uint16_t extension, void* data)
{
    // Each new (table id, extension) seen on a PID gets its decoder: every id from
    // kEitPfActualTableId to 0x6F as EIT, the two SDT ids, and the TDT or 0x73 as time tables;
    // anything else stays undecoded.
    if (tableId >= kEitPfActualTableId && tableId <= 0x6F)
        dvbpsi_eit_attach(h, tableId, extension, OnEit, data);
    else if (tableId == kSdtActualTableId || tableId == kSdtOtherTableId)
        dvbpsi_sdt_attach(h, tableId, extension, OnSdt, data);
    else if (tableId == kTdtTableId || tableId == 0x73)
        dvbpsi_tot_attach(h, tableId, extension, OnTimeTable, data);
}

// One libdvbpsi handle per PID, the stream pushed through twice, as the file
// is played in a loop: libdvbpsi declares a table with gaps in its section
// numbers complete on the second sight of a section.
Decoded Decode(const Bytes& stream)
{
    Decoded d;
    std::map<uint16_t, dvbpsi_t*> handles;
    for (uint16_t pid : {kSdtPid, kEitPid, kTdtPid}) {
        // Each PID has its own handle and demux, so sections from different PIDs never meet in one
        // decoder.
        dvbpsi_t* h = dvbpsi_new(OnMessage, DVBPSI_MSG_WARN);
        h->p_sys = &d;
        dvbpsi_AttachDemux(h, OnNewSubtable, &d);
        handles[pid] = h;
    }
    // pass runs over twice the stream's length in whole packets, and at wraps to the start for the
    // second run; this needs the stream to be a whole number of packets.
    for (size_t pass = 0; pass < 2 * stream.size(); pass += kTsPacketSize) {
        size_t at = pass % stream.size();
        // The 13-bit PID from the packet's second and third bytes; packets on any other PID are
        // skipped.
        uint16_t pid = static_cast<uint16_t>((stream[at + 1] & 0x1F) << 8 | stream[at + 2]);
        auto h = handles.find(pid);
        if (h != handles.end())
            dvbpsi_packet_push(h->second, const_cast<uint8_t*>(&stream[at]));
    }
    for (auto& [pid, h] : handles) {
        // The demux is detached before its handle is freed.
        dvbpsi_DetachDemux(h);
        dvbpsi_delete(h);
    }
    return d;
}

// The guide's text as the tests' reader gives it back: newlines become kLineBreak before the
// conversion to UTF-8.
std::string Expected(std::u32string text)
{
    for (char32_t& c : text)
        if (c == U'\n')
            c = kLineBreak;
    return ToUtf8(text);
}

struct Demo {
    // Member order matters: guide is built before d, which decodes the stream made from it.
    EitGuide guide = EitFromGuide(DemoGuide(kTime));
    Decoded d = Decode(BuildEitStream(guide));
};

const Demo& TheDemo()
{
    // Built and decoded once, on first use, and shared by every test.
    static const Demo demo;
    return demo;
}

TEST(EitByLibdvbpsi, EverySubTableCompleteWithGoodCrcs)
{
    const Demo& demo = TheDemo();
    EXPECT_TRUE(demo.d.problems.empty()) << demo.d.problems.front();
    for (const EitService& s : demo.guide.services) {
        SCOPED_TRACE(s.serviceId);
        // Services on the guide's own transport stream use the actual table ids and the rest the
        // other ones. Each needs its present/following table and the first two schedule tables.
        bool actual = s.transportStreamId == demo.guide.actualTransportStreamId;
        int pf = actual ? kEitPfActualTableId : kEitPfOtherTableId;
        int schedule = actual ? kEitScheduleActualTableId : kEitScheduleOtherTableId;
        EXPECT_GT(demo.d.eitTables.count({pf, s.serviceId}), 0u);
        EXPECT_GT(demo.d.eitTables.count({schedule, s.serviceId}), 0u);
        EXPECT_GT(demo.d.eitTables.count({schedule + 1, s.serviceId}), 0u);
    }
}

TEST(EitByLibdvbpsi, EventsAreTheGuidesFromTodayOn)
{
    const Demo& demo = TheDemo();
    // Midnight UTC of kTime's day; events ending at or before it are not expected in the stream.
    const int64_t day0 = DayOf(kTime) * kSecondsPerDay;
    size_t expected = 0;
    for (const EitService& s : demo.guide.services) {
        for (const EitEvent& e : s.events) {
            if (e.start + e.duration <= day0)
                continue;
            ++expected;
            auto got = demo.d.events.find({s.serviceId, e.eventId});
            ASSERT_NE(got, demo.d.events.end()) << s.serviceId << "/" << e.eventId;
            EXPECT_EQ(got->second.start, e.start);
            EXPECT_EQ(got->second.duration, e.duration);
        }
    }
    // Equal counts also show that no event came out beyond those the guide has from today on.
    EXPECT_EQ(demo.d.events.size(), expected);
}

// Short and extended event descriptors of every language, read with
// libdvbpsi's descriptor decoders and glibc's iconv, against the guide.
TEST(EitByLibdvbpsi, TextsInEveryLanguageAndTableAndTheGenre)
{
    const Demo& demo = TheDemo();
    std::set<uint8_t> selectors;
    int multiDescriptor = 0, withItems = 0;
    bool lineBreak = false, emphasis = false;  // as U+E08A, U+E086 once read
    for (const EitService& s : demo.guide.services) {
        for (const EitEvent& e : s.events) {
            auto got = demo.d.events.find({s.serviceId, e.eventId});
            if (got == demo.d.events.end())
                continue;
            SCOPED_TRACE(std::to_string(s.serviceId) + "/" + std::to_string(e.eventId));
            std::vector<std::string> langs;
            std::map<std::string, std::pair<std::string, std::string>> shortTexts;
            std::map<std::string, std::string> extended;
            std::map<std::string, std::vector<std::string>> items;
            std::map<std::string, int> nextNumber;
            int content = -1;
            for (const auto& [tag, body] : got->second.descriptors) {
                // Each raw body is wrapped in a descriptor again so libdvbpsi's decoders can read
                // it; it is freed at the end of each pass.
                dvbpsi_descriptor_t* r =
                    dvbpsi_NewDescriptor(tag, static_cast<uint8_t>(body.size()), const_cast<uint8_t*>(body.data()));
                ASSERT_NE(r, nullptr);
                if (tag == kShortEventDescriptorTag) {
                    dvbpsi_short_event_dr_t* dr = dvbpsi_DecodeShortEventDr(r);
                    ASSERT_NE(dr, nullptr);
                    std::string lang(reinterpret_cast<const char*>(dr->i_iso_639_code), 3);
                    langs.push_back(lang);
                    shortTexts[lang] = {dvbstring::ToUtf8(dr->i_event_name, dr->i_event_name_length),
                                        dvbstring::ToUtf8(dr->i_text, dr->i_text_length)};
                    // A first byte below 0x20 selects the table; each selector seen is gathered
                    // for the check after the loop.
                    if (dr->i_event_name_length > 0 && dr->i_event_name[0] < 0x20)
                        selectors.insert(dr->i_event_name[0]);
                } else if (tag == kExtendedEventDescriptorTag) {
                    dvbpsi_extended_event_dr_t* dr = dvbpsi_DecodeExtendedEventDr(r);
                    ASSERT_NE(dr, nullptr);
                    std::string lang(reinterpret_cast<const char*>(dr->i_iso_639_code), 3);
                    // For each language, the descriptor numbers must run 0, 1, 2 in stream order.
                    EXPECT_EQ(dr->i_descriptor_number, nextNumber[lang]++) << lang;
                    if (dr->i_last_descriptor_number > 0)
                        ++multiDescriptor;
                    for (int i = 0; i < dr->i_entry_count; ++i) {
                        items[lang].push_back(
                            dvbstring::ToUtf8(dr->i_item_description[i], dr->i_item_description_length[i]));
                        items[lang].push_back(dvbstring::ToUtf8(dr->i_item[i], dr->i_item_length[i]));
                    }
                    // The texts of one language's extended descriptors are joined, in order, into
                    // a single text.
                    extended[lang] += dvbstring::ToUtf8(dr->i_text, static_cast<size_t>(dr->i_text_length));
                } else if (tag == kContentDescriptorTag) {
                    dvbpsi_content_dr_t* dr = dvbpsi_DecodeContentDr(r);
                    ASSERT_NE(dr, nullptr);
                    // The guide's genre is one content entry; its type is kept.
                    ASSERT_EQ(dr->i_contents_number, 1);
                    content = dr->p_content[0].i_type;
                }
                dvbpsi_DeleteDescriptors(r);
            }
            // Short event descriptors come one per guide text, in the guide's order.
            ASSERT_EQ(langs.size(), e.texts.size());
            for (size_t i = 0; i < e.texts.size(); ++i) {
                const EitText& t = e.texts[i];
                EXPECT_EQ(langs[i], t.lang);
                EXPECT_EQ(shortTexts[t.lang].first, Expected(t.title));
                EXPECT_EQ(shortTexts[t.lang].second, Expected(t.shortText));
                EXPECT_EQ(extended[t.lang], Expected(t.extendedText)) << t.lang;
                // These bytes are U+E08A and U+E086 in UTF-8, the reader's line break and
                // emphasis-on.
                lineBreak = lineBreak || extended[t.lang].find("\xEE\x82\x8A") != std::string::npos;
                emphasis = emphasis || shortTexts[t.lang].second.find("\xEE\x82\x86") != std::string::npos;
                std::vector<std::string> want;
                for (const auto& it : t.items) {
                    want.push_back(Expected(it.first));
                    want.push_back(Expected(it.second));
                }
                EXPECT_EQ(items[t.lang], want);
                if (!want.empty())
                    ++withItems;
            }
            // A guide content of 0 means no content descriptor, which leaves content at -1.
            EXPECT_EQ(content, e.content == 0 ? -1 : e.content);
        }
    }
    // The demo must use exactly these table selectors.
    EXPECT_EQ(selectors, (std::set<uint8_t>{0x05, 0x0B, 0x10, 0x11, 0x15}));
    EXPECT_GT(multiDescriptor, 0);
    EXPECT_GT(withItems, 0);
    EXPECT_TRUE(lineBreak);
    EXPECT_TRUE(emphasis);
}

TEST(EitByLibdvbpsi, ServiceNamesAndTimeTables)
{
    const Demo& demo = TheDemo();
    ASSERT_EQ(demo.d.services.size(), demo.guide.services.size());
    for (const EitService& s : demo.guide.services) {
        auto got = demo.d.services.find(s.serviceId);
        ASSERT_NE(got, demo.d.services.end());
        bool actual = s.transportStreamId == demo.guide.actualTransportStreamId;
        // The SDT table id follows the same actual/other split as the EIT.
        EXPECT_EQ(got->second.first, actual ? kSdtActualTableId : kSdtOtherTableId);
        EXPECT_EQ(got->second.second, ToUtf8(s.name));
    }
    ASSERT_FALSE(demo.d.tdt.empty());
    ASSERT_FALSE(demo.d.tot.empty());
    EXPECT_EQ(demo.d.tdt.front(), kTime);
    EXPECT_EQ(demo.d.tot.front(), kTime);
    ASSERT_FALSE(demo.d.totOffsets.empty());
    const std::vector<uint8_t>& o = demo.d.totOffsets.front();
    // One offset entry is 13 bytes: country code in bytes 0-2, region and polarity in 3, offset in
    // 4-5, time of change in 6-10 as MJD and BCD, and next offset in 11-12.
    ASSERT_GE(o.size(), 13u);
    EXPECT_EQ(std::string(o.begin(), o.begin() + 3), "ITA");
    uint64_t change = 0;
    for (int i = 6; i < 11; ++i)
        change = change << 8 | o[static_cast<size_t>(i)];
    EXPECT_EQ(MjdTime(change), demo.guide.offsets.front().timeOfChange);
    // The offsets before and after the change must differ.
    EXPECT_NE(o[4] << 8 | o[5], o[11] << 8 | o[12]);
}

}  // namespace
