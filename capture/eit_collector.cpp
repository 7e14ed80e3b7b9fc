/*
 * Keeps decoded EIT and SDT sections by sub-table, and counts the sections lost and the events
 * held. AddEit decodes a section and lets EitTracker judge it new, repeated, stale or a restart.
 * Only then does it store the section under a key of service and table id, keeping events_ equal
 * to the events stored. AddSdt tracks versions itself for each table id, network and transport
 * stream. SdtComplete and NamesComplete read the stored SDT sections to decide when every
 * transport stream with events has its names.
 */
#include "capture/eit_collector.h"

#include <set>

namespace {

uint64_t SubTableKey(const EitServiceKey& k, uint8_t tableId)
{
    // The table id fills the low byte, so one service's present/following and schedule tables get
    // separate entries.
    return k.Packed() << 8 | tableId;
}

}  // namespace

SectionTaken EitCollector::AddEit(const uint8_t* data, size_t size)
{
    if (size < 1 || !IsEitTableId(data[0]))
        return SectionTaken::kOther;
    EitSection s;
    const SiCheck c = DecodeEitSection(data, size, &s);
    // A section without section syntax is not counted as lost. It is treated as not an EIT.
    if (c == SiCheck::kNoSyntax)
        return SectionTaken::kOther;
    if (c != SiCheck::kOk) {
        ++lost_;
        return SectionTaken::kLost;
    }
    const EitAdded added = tracker_.Add(s);
    if (added == EitAdded::kNotValid)
        return SectionTaken::kOther;
    if (added == EitAdded::kRepeat || added == EitAdded::kStale)
        return SectionTaken::kRepeat;
    // operator[] makes the entry on a sub-table's first stored section.
    EitSubTable& t = eit_[SubTableKey(ServiceKeyOf(s), s.header.tableId)];
    if (added == EitAdded::kRestarted) {
        // A restart subtracts the events of the dropped sections, so events() counts only what is
        // stored.
        for (const auto& old : t.sections)
            events_ -= static_cast<long>(old.second.events.size());
        t.sections.clear();
    }
    t.service = ServiceKeyOf(s);
    t.tableId = s.header.tableId;
    events_ += static_cast<long>(s.events.size());
    t.sections[s.header.sectionNumber] = std::move(s);
    return added == EitAdded::kRestarted ? SectionTaken::kRestarted : SectionTaken::kNew;
}

SectionTaken EitCollector::AddSdt(const uint8_t* data, size_t size)
{
    if (size < 1 || (data[0] != kSdtActual && data[0] != kSdtOther))
        return SectionTaken::kOther;
    SdtSection s;
    const SiCheck c = DecodeSdtSection(data, size, &s);
    if (c == SiCheck::kNoSyntax)
        return SectionTaken::kOther;
    if (c != SiCheck::kOk) {
        ++lost_;
        return SectionTaken::kLost;
    }
    // Only sections marked current are kept.
    if (!s.header.current)
        return SectionTaken::kOther;
    SdtSubTable& t = sdt_[SdtKeyOf(s.header.tableId, s.originalNetworkId, s.header.extension)];
    SectionTaken taken = SectionTaken::kNew;
    // This test comes before the version comparison. Without it, a late repeat of the previous
    // version would wipe the newer sections kept.
    if (!t.sections.empty() && IsStaleVersion(t.version, s.header.version))
        return SectionTaken::kRepeat;
    // Any other change of version drops the kept sections, and the section restarts the sub-table.
    if (!t.sections.empty() && t.version != s.header.version) {
        t.sections.clear();
        taken = SectionTaken::kRestarted;
    } else if (t.sections.count(s.header.sectionNumber)) {
        return SectionTaken::kRepeat;
    }
    t.version = s.header.version;
    t.lastSection = s.header.lastSectionNumber;
    t.sections[s.header.sectionNumber] = std::move(s);
    return taken;
}

bool EitCollector::SdtSubTable::Complete() const
{
    // Every section number from 0 through lastSection must be present. For example, lastSection 2
    // needs sections 0, 1 and 2.
    for (int n = 0; n <= lastSection; ++n)
        if (!sections.count(static_cast<uint8_t>(n)))
            return false;
    return true;
}

bool EitCollector::SdtComplete() const
{
    bool actual = false;
    for (const auto& t : sdt_) {
        if (!t.second.Complete())
            return false;
        // SdtKeyOf puts the table id above bit 32, so this tests whether any actual SDT was kept.
        actual = actual || (t.first >> 32) == kSdtActual;
    }
    return actual;
}

bool EitCollector::NamesComplete() const
{
    if (!SdtComplete())
        return false;
    std::set<uint32_t> named;  // network and transport stream
    for (const auto& t : sdt_)
        named.insert(static_cast<uint32_t>(t.first));
    for (const auto& t : eit_)
        if (!named.count(static_cast<uint32_t>(t.second.service.originalNetworkId) << 16 |
                         t.second.service.transportStreamId))
            return false;
    return true;
}

int EitCollector::services() const
{
    std::set<uint64_t> keys;
    // A service with both present/following and schedule entries is counted once.
    for (const auto& t : eit_)
        keys.insert(t.second.service.Packed());
    return static_cast<int>(keys.size());
}
