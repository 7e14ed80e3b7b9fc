/*
 * Builds the sample guides: a demo week on six fixed channels and a full-size week from a seed,
 * both fully determined by their seed and UTC time through a splitmix64 generator. Each channel
 * gets events laid back to back from WeekStartLocal for seven days, each added by AddEvent, which
 * also records the event's provider-local start in Slots and may attach a summary with random
 * replays. Replays are first drawn at loose times; only after every channel is filled does
 * PlaceReplaysInSlots move each onto a real start of its channel, so it must run last.
 */
#include "tools/streamgen/sampleguides.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace streamgen {

namespace {

// 7 × 24 × 60 = 10080 minutes: the total that each full-guide channel's durations add up to.
constexpr int kWeekMinutes = 7 * 24 * 60;

// splitmix64: small, and the same sequence on every platform.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next()
    {
        // The same seed always yields the same sequence, so a given seed and time give the same
        // guide on every platform.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo..hi inclusive
    int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
    // True for `percent` of the 100 equally drawn values 0..99: Chance(30) is true when Between
    // gives 0..29.
    bool Chance(int percent) { return Between(0, 99) < percent; }
    template <class T>
    const T& Pick(const std::vector<T>& v) { return v[Next() % v.size()]; }

private:
    // Advanced by a fixed step on each Next; the only state the generator has.
    uint64_t state_;
};

// Texts in ISO-8859-15: 0xE0 a grave, 0xE8 e grave, 0xE9 e acute, 0xEC i
// grave, 0xF2 o grave, 0xF9 u grave, 0xA4 the euro sign.
const std::vector<std::string> kTitles = {
    "Telegiornale Sera",     "Notte sul Lago",        "Il Ritorno del Falco",
    "La Casa sul Molo",      "Cronache di Borgo",     "Calcio Stasera",
    "Viaggio in Sardegna",   "Cartoni al Mattino",    "Concerto d'Estate",
    "Citt\xE0 Segreta",      "Il Commissario Grillo", "Cucina con Nonna Ada",
    "Meteo della Valle",     "Gran Premio d'Ortica",  "Documenti: Il Po",
    "Amori in Collina",      "Perch\xE9 no?",         "Sabato Insieme",
    "La Torre di Vetro",     "Pallavolo Femminile",   "Notiziario Breve",
    "Il Giardino Fiorito",   "Misteri dell'Etna",     "Serata Cinema",
    "Piccoli Esploratori",   "Quiz del Mezzogiorno",  "Ritratti d'Artista",
    "La Strada del Vino",    "Sotto il Vulcano",      "Ultima Corsa",
};

// Every sentence ends in a blank, so appended sentences read as running text, and SummaryText can
// find sentence ends followed by a blank.
const std::vector<std::string> kSentences = {
    "Una storia di amicizia ambientata in un piccolo paese di montagna. ",
    "Il commissario indaga su un furto misterioso avvenuto durante la festa del patrono. ",
    "Servizi, interviste e approfondimenti sui fatti del giorno. ",
    "La squadra di casa affronta la capolista in una partita decisiva per la stagione. ",
    "Un viaggio tra borghi, castelli e sapori della tradizione. ",
    "Due fratelli ereditano una vecchia trattoria sul lago e decidono di riaprirla. ",
    "Il documentario racconta la vita del fiume dalla sorgente al mare. ",
    "Ospiti in studio, musica dal vivo e tante sorprese per il pubblico. ",
    "Perch\xE9 il mare \xE8 salato? I piccoli esploratori lo scoprono insieme. ",
    "La citt\xE0 si prepara alla grande corsa: pi\xF9 di cento partecipanti al via. ",
    "Un biglietto costa solo 5 \xA4, ma il premio finale vale molto di pi\xF9. ",
    "Nel cuore della notte qualcuno bussa alla porta del faro. ",
    "Ricette semplici e genuine, spiegate passo dopo passo. ",
    "Le previsioni per i prossimi giorni, regione per regione. ",
    "Un giovane pittore cerca la sua strada tra Roma e Parigi.\nSeconda parte. ",
    "Per l'ultima volta il maestro dirige l'orchestra della sua citt\xE0. ",
    "Amore, gelosia e un segreto che pu\xF2 cambiare tutto. ",
};

const std::vector<ThemeName> kThemes = {
    {0x00, "Film"},       {0x01, "Telefilm"},     {0x02, "Commedia"},
    {0x10, "Sport"},      {0x11, "Calcio"},       {0x20, "Notiziario"},
    {0x21, "Documentario"}, {0x22, "Meteo"},      {0x30, "Musica"},
    {0x31, "Bambini"},    {0x40, "Intrattenim."}, {0x41, "Cucina"},
};

// A summary of 100 to 600 bytes, cut at a word boundary: it ends on its
// last whole sentence or on "..." after a whole word.
std::string SummaryText(Random& rnd)
{
    const size_t kShortest = 100;
    // The summary's length before cutting, 100 to 600 bytes.
    const size_t target = static_cast<size_t>(rnd.Between(100, 600));
    std::string text;
    // Grown past target so that text[target] below is a valid index.
    while (text.size() < target + 1)
        text += rnd.Pick(kSentences);
    // A blank at target means the text before it ends on a whole word; when that word closes a
    // sentence, the text is kept up to the punctuation. Example: "...festa del patrono. " with
    // target on the final blank returns up to the '.'.
    if (text[target] == ' ') {
        size_t end = text.find_last_not_of(' ', target);
        char last = text[end];
        if (last == '.' || last == '?' || last == '!')
            return text.substr(0, end + 1);
    }
    // Room for the "...": the last blank before it, or, where that would
    // make the text too short, the first one after the shortest length.
    const std::string ellipsis = "...";
    // Search from target - 3 so that the kept text plus "..." stays within target: with target 200
    // the cut is a blank at or before 197, and 197 + 3 = 200.
    size_t cut = text.rfind(' ', target - ellipsis.size());
    if (cut == std::string::npos || cut < kShortest)
        cut = text.find(' ', kShortest);
    text.resize(cut);
    // Strips trailing blanks and the punctuation that would sit badly before "...".
    while (!text.empty() && (text.back() == ' ' || text.back() == ',' || text.back() == ':'))
        text.pop_back();
    char last = text.back();
    // A cut that ends on a sentence mark needs no ellipsis.
    if (last != '.' && last != '?' && last != '!')
        text += ellipsis;
    return text;
}

void SetStart(GuideEvent& e, int64_t local)
{
    // Example: local = day × 86400 + 22500 gives 22500 seconds into the day, hour 6, minute 15.
    e.weekday = WeekdayOf(local);
    int64_t secs = local - DayOf(local) * kSecondsPerDay;
    e.hour = static_cast<int>(secs / 3600);
    e.minute = static_cast<int>(secs / 60 % 60);
}

// Replays a few days after the first showing, the last one marked; their
// times are moved onto the channel's own slots once every channel's
// schedule is known (PlaceReplaysInSlots).
std::vector<ReplayEntry> Replays(Random& rnd, int64_t start, int channels)
{
    std::vector<ReplayEntry> out;
    // About 35 in 100 summaries get 1 to 3 replays; the rest get none.
    int n = rnd.Chance(35) ? rnd.Between(1, 3) : 0;
    for (int r = 0; r < n; ++r) {
        ReplayEntry e;
        e.channelId = static_cast<uint8_t>(rnd.Between(1, channels));
        // Replay r comes r + 1 days after the showing, moved by up to 12 half hours either way:
        // with r = 0 and a draw of -4 it is start + 86400 - 7200.
        e.localTime = start + (r + 1) * kSecondsPerDay + rnd.Between(-12, 12) * 1800;
        if (rnd.Chance(30))
            e.flags |= kReplaySubtitles;
        if (rnd.Chance(20))
            e.flags |= kReplayVM;
        if (rnd.Chance(15))
            e.flags |= kReplayVO;
        // Only the final drawn replay is flagged; PlaceReplaysInSlots re-flags if it is dropped.
        if (r == n - 1)
            e.flags |= kReplayLast;
        out.push_back(e);
    }
    return out;
}

// The provider-local starts of each channel's events, in order.
using Slots = std::vector<std::vector<int64_t>>;

void AddEvent(Guide& g, Slots& slots, Random& rnd, int channel, int64_t local, int minutes, uint32_t pid,
              int summaryPercent)
{
    // One start list per channel, indexed from channel 1; callers add a channel's events in rising
    // time, which keeps each list sorted for the lower_bound in PlaceReplaysInSlots.
    slots.resize(g.channels.size());
    slots[static_cast<size_t>(channel - 1)].push_back(local);
    GuideEvent e;
    e.channel = channel;
    e.theme = rnd.Pick(kThemes).id;
    SetStart(e, local);
    e.durationMinutes = static_cast<uint16_t>(minutes);
    e.title = rnd.Pick(kTitles);
    e.programmeId = pid;
    g.events.push_back(std::move(e));
    if (rnd.Chance(summaryPercent)) {
        SummaryEntry s;
        s.programmeId = pid;
        // Replays may go to any channel of the guide, so they can only be placed once all channels
        // have their slots.
        s.replays = Replays(rnd, local, static_cast<int>(g.channels.size()));
        s.text = SummaryText(rnd);
        g.summaries.push_back(std::move(s));
    }
}

// In a broadcast a replay is one of its channel's own slots: each replay
// goes to the first slot of its channel from its time on. One that would
// fall after the week is not broadcast; the last one left is the last.
void PlaceReplaysInSlots(Guide& g, const Slots& slots)
{
    for (SummaryEntry& s : g.summaries) {
        std::vector<ReplayEntry> placed;
        for (ReplayEntry r : s.replays) {
            const std::vector<int64_t>& starts = slots[r.channelId - 1u];
            // The first start of the replay's channel at or after its drawn time; none at all
            // means the time lies past that channel's last start, and the replay is dropped.
            auto at = std::lower_bound(starts.begin(), starts.end(), r.localTime);
            if (at == starts.end())
                continue;
            r.localTime = *at;
            placed.push_back(r);
        }
        // When the flagged last replay was dropped, the last one kept takes the flag; with nothing
        // dropped the flags stay as drawn.
        if (placed.size() < s.replays.size() && !placed.empty())
            placed.back().flags |= kReplayLast;
        s.replays = std::move(placed);
    }
}

// The parts common to both guides: the UTC time, one offset from ItalianOffset, the theme list and
// the week's first weekday and hour.
Guide BaseGuide(int64_t utc)
{
    Guide g;
    g.utc = utc;
    g.offsets.push_back(ItalianOffset(utc));
    g.themes = kThemes;
    WeekStart(g, &g.firstWeekday, &g.firstHour);
    return g;
}

}  // namespace

int64_t WeekStartLocal(const Guide& guide)
{
    // Starts a day before the guide's UTC time, on that day's 06:00 provider-local time. Example:
    // utc on day D at 10:00 UTC gives t on day D-1, and the result is that local day × 86400 +
    // 21600.
    int64_t t = guide.utc - kSecondsPerDay;
    return DayOf(t + ProviderOffsetAt(guide, t)) * kSecondsPerDay + 6 * 3600;
}

Guide DemoGuide(int64_t utc)
{
    Guide g = BaseGuide(utc);
    g.channels = {
        {4101, "Canale Brezza"}, {4102, "TeleCorvino"},   {4103, "Rete Lucciola"},
        {4104, "Sole Ventuno"},  {4105, "Cinema Ortica"}, {4106, "Sport Falco"},
    };
    // A fixed seed: the demo changes only with the time it is built for.
    Random rnd(0xD3D0);
    int64_t start = WeekStartLocal(g);
    uint32_t pid = 1000;
    Slots slots;
    for (int c = 1; c <= static_cast<int>(g.channels.size()); ++c) {
        for (int64_t t = start; t < start + 7 * kSecondsPerDay;) {
            // 5 × 6 to 5 × 24, 30 to 120 minutes in 5-minute steps; the loop stops once t reaches
            // the week's end, so the last event may run past it.
            int minutes = 5 * rnd.Between(6, 24);
            AddEvent(g, slots, rnd, c, t, minutes, pid++, 80);
            t += minutes * 60;
        }
    }
    PlaceReplaysInSlots(g, slots);
    return g;
}

Guide FullGuide(uint64_t seed, int64_t utc)
{
    static const std::vector<std::string> prefixes = {"Tele", "Rete", "Canale", "Radio",
                                                       "Sat", "Video", "Studio", "Onda"};
    static const std::vector<std::string> words = {
        "Aurora", "Brezza", "Corvo",  "Delta",  "Etna",   "Falco",  "Gelso", "Iris",
        "Lago",   "Mare",   "Nuvola", "Olmo",   "Pino",   "Quarzo", "Riva",  "Sole",
        "Tufo",   "Uliva",  "Vento",  "Zefiro"};
    Guide g = BaseGuide(utc);
    for (int c = 0; c < kFullChannels; ++c) {
        // The prefix cycles fastest and the word changes every 8 channels, giving 8 × 20 = 160
        // distinct names before they repeat; each name is cut to 15 bytes.
        std::string name = prefixes[c % prefixes.size()] + " " + words[(c / prefixes.size()) % words.size()];
        g.channels.push_back({static_cast<uint16_t>(5000 + c), name.substr(0, 15)});
    }
    g.events.reserve(kFullTitles);
    g.summaries.reserve(kFullTitles);
    // The xor gives the user's seed a distinct stream; the same seed still gives the same guide.
    Random rnd(seed ^ 0x5EED5EEDull);
    int64_t start = WeekStartLocal(g);
    uint32_t pid = 1;
    Slots slots;
    // Titles spread evenly: the first `extra` channels take one more, so all channels together
    // hold exactly kFullTitles events.
    int perChannel = kFullTitles / kFullChannels, extra = kFullTitles % kFullChannels;
    for (int c = 0; c < kFullChannels; ++c) {
        // n durations of 30..120 minutes in steps of 5 that fill the week.
        int n = perChannel + (c < extra ? 1 : 0);
        // The week divided by n, rounded down to 5 minutes; the rest is added 5 minutes at a time
        // round robin. Example: n = 167 gives base 60, leaving 10080 - 10020 = 60 minutes, i.e. 12
        // steps onto the first 12 events.
        int base = kWeekMinutes / n / 5 * 5;
        std::vector<int> minutes(static_cast<size_t>(n), base);
        for (int k = 0; k < (kWeekMinutes - base * n) / 5; ++k)
            minutes[static_cast<size_t>(k % n)] += 5;
        // 2n random moves of 5 to 30 minutes from one event to another; a move is skipped if it
        // would take either outside 30..120, so the total stays a full week.
        for (int k = 0; k < 2 * n; ++k) {
            size_t a = rnd.Next() % minutes.size(), b = rnd.Next() % minutes.size();
            int delta = 5 * rnd.Between(1, 6);
            if (a != b && minutes[a] - delta >= 30 && minutes[b] + delta <= 120) {
                minutes[a] -= delta;
                minutes[b] += delta;
            }
        }
        int64_t t = start;
        for (int m : minutes) {
            // Every title of the full guide gets a summary.
            AddEvent(g, slots, rnd, c + 1, t, m, pid++, 100);
            t += m * 60;
        }
    }
    PlaceReplaysInSlots(g, slots);
    return g;
}

}  // namespace streamgen
