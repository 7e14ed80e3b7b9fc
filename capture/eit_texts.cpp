/*
 * Picks and builds the title, summary and content level of one event from its short and extended
 * event descriptors. The short descriptor and the set of extended descriptors are chosen by
 * language, and fall back to the first one broadcast. Extended texts and item values are joined
 * across descriptors in their raw form with RunOn, then converted, so text split between
 * descriptors is converted as one piece. ChooseEventTexts lays the summary out as the short text,
 * then the items, then the extended text, one to a line. JoinExtendedText gives the extended text
 * alone.
 */
#include "capture/eit_texts.h"

#include <algorithm>
#include <vector>

namespace {

const char kItemSeparator[] = "; ";
const char kItemJoin[] = ": ";

bool SameLanguage(const char* a, const std::string& b)
{
    // Only a code of exactly kLanguageCodeSize characters can match, so an empty language never
    // matches and the first descriptor is used. ASCII letters compare without case.
    if (b.size() != kLanguageCodeSize)
        return false;
    for (size_t i = 0; i < kLanguageCodeSize; ++i) {
        const char x = static_cast<char>(a[i] >= 'A' && a[i] <= 'Z' ? a[i] - 'A' + 'a' : a[i]);
        const char y = static_cast<char>(b[i] >= 'A' && b[i] <= 'Z' ? b[i] - 'A' + 'a' : b[i]);
        if (x != y)
            return false;
    }
    return true;
}

const ShortEventDescriptor* ChooseShort(const EitEvent& e, const std::string& language)
{
    for (const ShortEventDescriptor& d : e.shortEvents)
        if (SameLanguage(d.language, language))
            return &d;
    // Falls back to the first short descriptor, or to null when there is none.
    return e.shortEvents.empty() ? nullptr : &e.shortEvents.front();
}

// The extended descriptors of the chosen language, in descriptor_number
// order, one of each number.
std::vector<const ExtendedEventDescriptor*> ChooseExtended(const EitEvent& e, const std::string& language)
{
    std::vector<const ExtendedEventDescriptor*> out;
    if (e.extendedEvents.empty())
        return out;
    // The language starts as the first descriptor's and changes only when the requested language
    // is present.
    std::string chosen = e.extendedEvents.front().language;
    for (const ExtendedEventDescriptor& d : e.extendedEvents)
        if (SameLanguage(d.language, language)) {
            chosen = d.language;
            break;
        }
    for (const ExtendedEventDescriptor& d : e.extendedEvents)
        if (SameLanguage(d.language, chosen))
            out.push_back(&d);
    // A stable sort followed by unique keeps, for each descriptor_number, the descriptor broadcast
    // first.
    std::stable_sort(out.begin(), out.end(), [](const ExtendedEventDescriptor* a, const ExtendedEventDescriptor* b) {
        return a->number < b->number;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const ExtendedEventDescriptor* a, const ExtendedEventDescriptor* b) {
                              return a->number == b->number;
                          }),
              out.end());
    return out;
}

// Joins raw texts that run on from one piece to the next: the first piece
// names the table; a later one that names the same table again has its
// table bytes passed over, one that names another is converted alone.
class RunOn {
public:
    explicit RunOn(DvbText& text) : text_(text) {}
    void Add(const std::string& raw)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(raw.data());
        const size_t sel = DvbText::SelectorSize(p, raw.size());
        // A piece made only of selector bytes adds nothing and does not end the run.
        if (sel == raw.size())
            return;  // a table byte and nothing else
        const std::string selector = raw.substr(0, sel);
        // A later piece with a different selector ends the run and is converted apart. A piece
        // with no selector continues the run.
        if (started_ && sel > 0 && selector != selector_)
            Flush();
        if (!started_) {
            selector_ = selector;
            started_ = true;
            // The first piece keeps its selector bytes, and later pieces are appended without
            // theirs.
            pending_ = raw;
        } else {
            pending_.append(raw, sel, std::string::npos);
        }
    }
    std::string Take()
    {
        Flush();
        return std::move(out_);
    }

private:
    void Flush()
    {
        // Only the raw text joined so far is converted, and it is appended to out_.
        if (started_)
            text_.Append(pending_, &out_);
        started_ = false;
        pending_.clear();
    }
    DvbText& text_;
    bool started_ = false;
    std::string selector_;
    std::string pending_;
    std::string out_;
};

void AddPiece(std::string* summary, const std::string& piece)
{
    // Empty pieces are skipped, so no blank lines appear.
    if (piece.empty())
        return;
    if (!summary->empty())
        *summary += '\n';
    *summary += piece;
}

}  // namespace

std::string JoinExtendedText(const EitEvent& e, const std::string& language, DvbText& text)
{
    RunOn run(text);
    for (const ExtendedEventDescriptor* d : ChooseExtended(e, language))
        run.Add(d->text);
    return run.Take();
}

EventTexts ChooseEventTexts(const EitEvent& e, const std::string& language, DvbText& text)
{
    EventTexts t;
    std::string shortText;
    if (const ShortEventDescriptor* s = ChooseShort(e, language)) {
        text.Append(s->name, &t.title);
        text.Append(s->text, &shortText);
    }

    const std::vector<const ExtendedEventDescriptor*> ext = ChooseExtended(e, language);
    // Items: a description opens one, an empty description runs the item
    // before it on (a long item cut between two descriptors).
    std::vector<std::pair<std::string, RunOn>> items;
    RunOn extended(text);
    for (const ExtendedEventDescriptor* d : ext) {
        for (const ExtendedItem& item : d->items) {
            // A description of only selector bytes, or of no bytes at all, counts as empty.
            const bool empty = DvbText::SelectorSize(reinterpret_cast<const uint8_t*>(item.description.data()),
                                                     item.description.size()) == item.description.size();
            // An empty description continues the item before it. When there is no item yet, it
            // opens one with an empty name.
            if (empty && !items.empty()) {
                items.back().second.Add(item.item);
                continue;
            }
            items.emplace_back(text.Convert(item.description), RunOn(text));
            items.back().second.Add(item.item);
        }
        extended.Add(d->text);
    }
    std::string itemText;
    for (auto& item : items) {
        std::string value = item.second.Take();
        if (item.first.empty() && value.empty())
            continue;
        if (!itemText.empty())
            itemText += kItemSeparator;
        // Items read as "name: value; name2: value2", and an item without a name gives just its
        // value.
        itemText += item.first;
        if (!item.first.empty())
            itemText += kItemJoin;
        itemText += value;
    }
    const std::string extendedText = extended.Take();

    // The short text is left out when the extended text begins with it. For example, short "News"
    // and extended "News at ten" give only the extended text.
    if (extendedText.compare(0, shortText.size(), shortText) != 0)
        AddPiece(&t.summary, shortText);
    AddPiece(&t.summary, itemText);
    AddPiece(&t.summary, extendedText);

    // Only the first content entry's level 1 is used.
    if (!e.content.empty())
        t.content = e.content.front().level1;
    return t;
}
