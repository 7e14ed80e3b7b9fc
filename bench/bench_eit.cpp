// The event tables: our EIT decode (sections checked and decoded, every
// text converted) beside libdvbv5's on the same sections, and beside the
// other source's decode of the same number of events (a title section and
// a summary section each).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "capture/capture_data.h"
#include "capture/dvb_text.h"
#include "capture/eit.h"
#include "capture/mhw_summaries.h"
#include "capture/mhw_titles.h"
#include "tests/eit/si_builder.h"
#include "tools/streamgen/sections.h"

#ifdef UDOVOR_BENCH_DVBV5
#include <libdvbv5/dvb-fe.h>
#include <libdvbv5/eit.h>
#endif

namespace {

// 400 sections of 6 events make 2400 events per iteration, the same count MhwOurs decodes.
const int kSections = 400;
const int kEventsPerSection = 6;
// Event i starts at kStart + i * 1800, so events run back to back half an hour apart; event 7
// starts at kStart + 12600.
const long kStart = 1715700000;

// Texts as a guide sends them: a third in the default table with its
// accents, a third in ISO/IEC 8859-9 named by its byte, a third in UTF-8.
si::Bytes GuideText(int kind, const std::string& words)
{
    // Kind 0 gets no leading byte and stays in the default table; kinds 1 and 2 begin with their
    // selector byte.
    si::Bytes b;
    if (kind == 1)
        b.push_back(0x05);
    else if (kind == 2)
        b.push_back(0x15);
    for (size_t i = 0; i < words.size(); ++i) {
        b.push_back(static_cast<uint8_t>(words[i]));
        // An accent follows indices 7, 30, 53 and so on; the 25-letter title gets one, after index
        // 7, and "Regia" none. Kinds 0 and 2 add two bytes, kind 1 one.
        if (i % 23 == 7) {  // an accented letter now and then
            if (kind == 0) {
                b.push_back(0xC2);
                b.push_back('e');
            } else if (kind == 1) {
                b.push_back(0xE9);
            } else {
                b.push_back(0xC3);
                b.push_back(0xA9);
            }
        }
    }
    return b;
}

const std::vector<si::Bytes>& EitSections()
{
    // Built on the first call and kept, so EitOurs and EitLibdvbv5 decode identical bytes; the
    // first call comes before the timed loop, so building is never timed.
    static const std::vector<si::Bytes> sections = [] {
        const std::string title = "Il commissario e la notte";
        const std::string shortText = "Un giallo in due parti con un finale che nessuno si aspetta davvero.";
        const std::string longText =
            "Nella citta addormentata il commissario segue le tracce di un furto che non torna: "
            "testimoni che si contraddicono, un orologio fermo e una lettera mai spedita. ";
        std::vector<si::Bytes> out;
        for (int s = 0; s < kSections; ++s) {
            si::EitHeader h;
            // Table ids cycle over four values, the service id steps every 32 sections (100 to
            // 112), and section numbers go 0, 8, ... 248 below lastSection 255.
            h.tableId = static_cast<uint8_t>(0x50 + s % 4);
            h.serviceId = static_cast<uint16_t>(100 + s / 32);
            h.section = s % 32 * 8;
            h.lastSection = 255;
            std::vector<si::Event> events;
            for (int e = 0; e < kEventsPerSection; ++e) {
                // Rotating the kind mixes all three encodings in each section; s = 1, e = 1 gives
                // kind 2.
                const int kind = (s + e) % 3;
                si::Event ev;
                // Ids run from 0 to 2399, unique across the whole set and within uint16_t.
                ev.id = static_cast<uint16_t>(s * kEventsPerSection + e);
                ev.start = kStart + ev.id * 1800L;
                ev.duration = 1800;
                // Each event carries a short event, extended events numbered 0 and 1 of last 1
                // (only the first with an item), and a content descriptor.
                si::Append(ev.descriptors, si::ShortEvent("ita", GuideText(kind, title), GuideText(kind, shortText)));
                si::Append(ev.descriptors,
                           si::ExtendedEvent(0, 1, "ita", {{GuideText(kind, "Regia"), GuideText(kind, "M. Rossi")}},
                                             GuideText(kind, longText)));
                si::Append(ev.descriptors, si::ExtendedEvent(1, 1, "ita", {}, GuideText(kind, longText)));
                si::Append(ev.descriptors, si::Content({0x12}));
                events.push_back(ev);
            }
            out.push_back(si::Eit(h, events));
        }
        return out;
    }();
    return sections;
}

void Counters(benchmark::State& state)
{
    // The rates come from the iteration count times the constants, not from what decoded; a failed
    // decode skips the row anyway.
    const double sections = static_cast<double>(state.iterations()) * kSections;
    state.counters["sections/s"] = benchmark::Counter(sections, benchmark::Counter::kIsRate);
    state.counters["events/s"] = benchmark::Counter(sections * kEventsPerSection, benchmark::Counter::kIsRate);
}

// Decoded and every text of every descriptor converted, into UTF-8 as
// libdvbv5 gives them.
void EitOurs(benchmark::State& state, const BenchData*)
{
    const std::vector<si::Bytes>& sections = EitSections();
    // One converter is reused for every text of the run.
    DvbText utf8("UTF-8");
    EitSection s;
    std::string text;
    bool ok = true;
    for (auto _ : state) {
        for (const si::Bytes& b : sections) {
            // The result is and-ed in after the call, so decoding continues to the last section
            // and one failure marks the row after the loop.
            ok = DecodeEitSection(b.data(), b.size(), &s) == SiCheck::kOk && ok;
            for (const EitEvent& e : s.events) {
                for (const ShortEventDescriptor& d : e.shortEvents) {
                    // With one short event per event, text ends up holding all of that event's
                    // converted texts and is cleared at the next event's short event.
                    text.clear();
                    utf8.Append(d.name, &text);
                    utf8.Append(d.text, &text);
                }
                for (const ExtendedEventDescriptor& d : e.extendedEvents) {
                    for (const ExtendedItem& i : d.items) {
                        utf8.Append(i.description, &text);
                        utf8.Append(i.item, &text);
                    }
                    utf8.Append(d.text, &text);
                }
                benchmark::DoNotOptimize(text.data());
            }
        }
    }
    if (!ok)
        state.SkipWithError("a section did not decode");
    Counters(state);
}

#ifdef UDOVOR_BENCH_DVBV5
void Silent(int, const char*, ...) {}

void EitLibdvbv5(benchmark::State& state, const BenchData*)
{
    const std::vector<si::Bytes>& sections = EitSections();
    // The dummy frontend parameters give libdvbv5 a default charset for texts without a selector
    // and UTF-8 output, so its parser converts texts as EitOurs does.
    struct dvb_v5_fe_parms* p = dvb_fe_dummy();
    p->default_charset = const_cast<char*>("ISO-6937");
    p->output_charset = const_cast<char*>("UTF-8");
    // Discards libdvbv5's log lines so printing stays out of the time.
    p->logfunc = Silent;
    bool ok = true;
    for (auto _ : state) {
        for (const si::Bytes& b : sections) {
            struct dvb_table_eit* eit = nullptr;
            // Without its CRC_32, which libdvbv5's parser does not check.
            ok = dvb_table_eit_init(p, b.data(), static_cast<ssize_t>(b.size() - 4), &eit) >= 0 && eit && ok;
            benchmark::DoNotOptimize(eit);
            // Freeing each table is timed, since libdvbv5 allocates on every parse while EitOurs
            // refills one EitSection.
            dvb_table_eit_free(eit);
        }
    }
    if (!ok)
        state.SkipWithError("libdvbv5 refused a section");
    Counters(state);
}
#endif

// The other source for as many events: a title and a summary section each.
void MhwOurs(benchmark::State& state, const BenchData*)
{
    // Built once: 2400 title and summary pairs, one pair per programme, so this row decodes as
    // many events as the EIT rows.
    static const std::vector<std::pair<streamgen::Bytes, streamgen::Bytes>> sections = [] {
        std::vector<std::pair<streamgen::Bytes, streamgen::Bytes>> out;
        for (int i = 0; i < kSections * kEventsPerSection; ++i) {
            streamgen::TitleEntry t;
            // Channel 1 to 20, weekday 0 to 6 and hour 0 to 23 cycle independently of each other.
            t.channelId = static_cast<uint8_t>(1 + i % 20);
            t.weekday = i % 7;
            t.hour = i % 24;
            t.hasSummary = true;
            t.durationMinutes = 30;
            t.title = "Il commissario e la not";
            t.programmeId = static_cast<uint32_t>(i);
            streamgen::SummaryEntry s;
            s.programmeId = static_cast<uint32_t>(i);
            // Every summary is 300 characters long.
            s.text = std::string(300, 'a');
            out.emplace_back(streamgen::BuildTitleSection(t), streamgen::BuildSummarySection(s));
        }
        return out;
    }();
    // All summaries decode against the same default-constructed offsets.
    const TimeOffsets offsets;
    bool ok = true;
    for (auto _ : state) {
        for (const auto& p : sections) {
            TitleRecord t;
            // DecodeTitleSection reports success as true, while DecodeSummarySection reports it as
            // 0.
            ok = DecodeTitleSection(p.first.data(), p.first.size(), kStart, 2, &t) && ok;
            SummaryRecord s;
            ok = DecodeSummarySection(p.second.data(), p.second.size(), offsets, &s) == 0 && ok;
            benchmark::DoNotOptimize(s.text.get());
        }
    }
    if (!ok)
        state.SkipWithError("a section did not decode");
    // Only events/s is reported here, since these sections do not match the EIT sections one to
    // one.
    const double events = static_cast<double>(state.iterations()) * kSections * kEventsPerSection;
    state.counters["events/s"] = benchmark::Counter(events, benchmark::Counter::kIsRate);
}

void Setup(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

void RegisterEitBenchmarks(const BenchData& d)
{
    Setup(benchmark::RegisterBenchmark("eit_decode", EitOurs, &d));
#ifdef UDOVOR_BENCH_DVBV5
    // This row exists only in builds with UDOVOR_BENCH_DVBV5 defined.
    Setup(benchmark::RegisterBenchmark("eit_decode_libdvbv5", EitLibdvbv5, &d));
#endif
    Setup(benchmark::RegisterBenchmark("mhw_decode", MhwOurs, &d));
}
