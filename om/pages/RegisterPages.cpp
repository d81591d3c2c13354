// Group 20: the register's counters, the reload request, the consistency
// check of the tables against their indexes, and the queue positions.
#include <array>

#include <cstring>

#include "core/ApiState.h"
#include "om/OmGroups.h"
#include "om/pages/OmForms.h"
#include "om/pages/OmPages.h"
#include "om/pages/RegisterWalk.h"
#include "register/RegisterDownload.h"
#include "register/RegisterTables.h"
#include "textlib/Addresses.h"
#include "textlib/Numbers.h"
#include "textlib/TextShaping.h"

namespace {

// An index entry at or above the table size leads to no record.
constexpr std::uint16_t kNoRecord = static_cast<std::uint16_t>(kSubscriberSlots);

// Once the reply is at capacity, further error lines are dropped while the counting goes on.
bool ReplyFull(const OmReply& reply)
{
    return reply.Length() >= kOmReplyCapacity;
}

enum class IndexKind { Ssi, UserNumber, IpHost };

// The record field that an index of this kind is keyed by; an entry's position must equal it.
std::uint32_t RecordKey(const SsiRecord& record, IndexKind kind)
{
    switch (kind) {
    case IndexKind::Ssi:
        return record.ssi;
    case IndexKind::UserNumber:
        return record.userNumber;
    case IndexKind::IpHost:
        return record.ipHost;
    }
    return 0;
}

// The line names the index position and the record index it leads to. The IP index shows its key
// as a padded address.
void AppendIndexError(OmReply& reply, IndexKind kind, std::uint32_t key, std::uint32_t slot)
{
    CBoundedString<128> line;
    switch (kind) {
    case IndexKind::Ssi:
        line = CBoundedString<128>("Error:  SSI=") + FormatUInt(key);
        break;
    case IndexKind::UserNumber:
        line = CBoundedString<128>("Error:  UserNo=") + FormatUInt(key);
        break;
    case IndexKind::IpHost:
        line = CBoundedString<128>("Error:  IpAddr=") + FormatIpAddressPadded(key);
        break;
    }
    OmAppendLine(reply, line + "  SubIx=" + FormatUInt(slot));
}

// One linear pass over an index. Nearly every entry is the free mark
// 0xFFFF, so a block of entries is first tested as whole words: a block whose
// words are all ones holds no entry and is skipped; any other block is
// looked at entry by entry (an entry of 10,000 or more leads to no record).
std::uint32_t WalkIndex(const std::uint16_t* index, std::uint32_t size, IndexKind kind, const SsiRecord* records,
    OmReply& reply, COmRegisterAccess* access)
{
    // 64 entries of 2 bytes fill 16 words of 8 bytes.
    constexpr std::uint32_t kBlock = 64;
    constexpr std::uint32_t kWords = kBlock * sizeof(std::uint16_t) / sizeof(std::uint64_t);
    std::uint32_t count = 0;
    for (std::uint32_t base = 0; base < size; base += kBlock) {
        // Pauses between chunks only when an access was given, and never before the first block.
        if (access != nullptr && base != 0 && base % kOmWalkChunk == 0)
            access->Pause();
        const std::uint32_t end = base + kBlock < size ? base + kBlock : size;
        // Only a whole block is tested word by word. A last block shorter than 64 entries, when
        // size is not a multiple of 64, is scanned entry by entry.
        if (end - base == kBlock) {
            std::uint64_t words[kWords];
            // memcpy moves the 128 bytes into words, so the 16-bit entries are read as 64-bit
            // values without reinterpreting the pointer.
            std::memcpy(words, index + base, sizeof(words));
            std::uint64_t all = ~std::uint64_t { 0 };
            for (const std::uint64_t word : words)
                all &= word;
            if (all == ~std::uint64_t { 0 })
                continue;
        }
        // The entry's position is its key. For example, index[1234] = 17 needs records[17] in use
        // with key 1234; anything else adds an error line.
        for (std::uint32_t key = base; key < end; ++key) {
            const std::uint16_t slot = index[key];
            if (slot >= kNoRecord)
                continue;
            // Every entry that leads to a record is counted, whether it is consistent or not.
            ++count;
            const SsiRecord& record = records[slot];
            if ((record.inUse == 0 || RecordKey(record, kind) != key) && !ReplyFull(reply))
                AppendIndexError(reply, kind, key, slot);
        }
    }
    return count;
}

void AppendCount(OmReply& reply, const char* label, std::uint32_t count)
{
    // Counts are right-aligned in five places.
    OmAppendLine(reply, CBoundedString<128>(label) + FormatUIntRightAligned(count, 5));
}

void AppendSummaryValue(OmReply& reply, const char* label, std::uint32_t value)
{
    OmAppendLine(reply, CBoundedString<128>(label) + FormatUInt(value));
}

void AppendPosition(OmReply& reply, const char* label, std::uint32_t position)
{
    // Positions are right-aligned in six places.
    OmAppendLine(reply, CBoundedString<128>(label) + FormatUIntRightAligned(position, 6));
}

} // namespace

// Checks the three tables, then the three indexes, and appends the counts after any error lines.
// Each organization and profile must sit at the position its number gives. Each SSI record in use
// is counted by kind and must point to a profile below kProfileCount that is in use. With a null
// access, the walks never pause.
RegisterCheckCounts OmCheckRegister(const RegisterCheckView& view, OmReply& reply, COmRegisterAccess* access)
{
    RegisterCheckCounts counts;
    for (std::uint32_t i = 0; i < kOrganizationCount; ++i) {
        const OrganizationRecord& record = view.organizations[i];
        if (record.inUse == 0)
            continue;
        ++counts.organizations;
        // A record whose number differs from its position is reported by position: organization 3
        // found in place 5 gives OrgNo=5.
        if (record.number != i && !ReplyFull(reply))
            OmAppendLine(reply, CBoundedString<128>("Error:  OrgNo=") + FormatUInt(i));
    }
    for (std::uint32_t i = 0; i < kProfileCount; ++i) {
        const ProfileRecord& record = view.profiles[i];
        if (record.inUse == 0)
            continue;
        ++counts.profiles;
        if (record.number != i && !ReplyFull(reply))
            OmAppendLine(reply, CBoundedString<128>("Error:  ProfNo=") + FormatUInt(i));
    }
    for (std::uint32_t i = 0; i < kSubscriberSlots; ++i) {
        const SsiRecord& record = view.ssis[i];
        if (record.inUse == 0)
            continue;
        ++counts.subscribers;
        // Kinds outside the five listed count only toward the subscriber total.
        switch (record.kind) {
        case SSI_KIND_MOBILE:
            ++counts.mobile;
            break;
        case SSI_KIND_GROUP:
            ++counts.group;
            break;
        case SSI_KIND_APPLICATION:
            ++counts.application;
            break;
        case SSI_KIND_DIAL_IN:
            ++counts.dialIn;
            break;
        case SSI_KIND_EMERGENCY:
            ++counts.emergency;
            break;
        default:
            break;
        }
        const std::uint32_t profile = record.profile;
        // The bound test comes first, so a profile number beyond the table is never used as an
        // index.
        if ((profile >= kProfileCount || view.profiles[profile].inUse == 0) && !ReplyFull(reply))
            OmAppendLine(
                reply, CBoundedString<128>("Error:  SubIx=") + FormatUInt(i) + "  ProfNo=" + FormatUInt(profile));
    }
    counts.ssiIndex = WalkIndex(view.ssiIndex, kSsiIndexSize, IndexKind::Ssi, view.ssis, reply, access);
    counts.userNumberIndex
        = WalkIndex(view.userNumberIndex, kUserNumberIndexSize, IndexKind::UserNumber, view.ssis, reply, access);
    counts.ipHostIndex = WalkIndex(view.ipHostIndex, kIpHostIndexSize, IndexKind::IpHost, view.ssis, reply, access);

    OmAppendLine(reply, "Counts:");
    AppendCount(reply, "Organizations.....: ", counts.organizations);
    AppendCount(reply, "Profiles..........: ", counts.profiles);
    AppendCount(reply, "Subscribers.......: ", counts.subscribers);
    AppendCount(reply, "SSI Index.........: ", counts.ssiIndex);
    AppendCount(reply, "User Number Index.: ", counts.userNumberIndex);
    AppendCount(reply, "IP Address Index..: ", counts.ipHostIndex);
    OmAppendLine(reply, "SSI Kinds:");
    AppendCount(reply, "Mobile............: ", counts.mobile);
    AppendCount(reply, "Group.............: ", counts.group);
    AppendCount(reply, "Application.......: ", counts.application);
    AppendCount(reply, "DialIn............: ", counts.dialIn);
    AppendCount(reply, "Emergency.........: ", counts.emergency);
    return counts;
}

RegisterCheckCounts OmCheckLibraryRegister(CSubscriberRegister& library, OmReply& reply)
{
    // The walk reads 27 M index entries: it lets a waiting download record
    // or reset in between two chunks instead of holding the lock throughout.
    // The tables are allocated once, so the pointers stay good across a pause.
    COmRegisterAccess access { library };
    const CSubscriberRegister& reg = access.Register();
    // The view points straight into the library's tables instead of copying them.
    RegisterCheckView view;
    view.organizations = &reg.organizations.Slot(0);
    view.profiles = &reg.profiles.Slot(0);
    view.ssis = &reg.subscribers.Slot(0);
    view.ssiIndex = reg.subscribers.SsiIndex();
    view.userNumberIndex = reg.subscribers.UserNumberIndex();
    view.ipHostIndex = reg.subscribers.IpHostIndex();
    // The access is passed on so that the index walks can pause it.
    return OmCheckRegister(view, reply, &access);
}

namespace {

enum class RegisterForm : std::uint8_t { Summary, Reload, Check, Queues };

// The four literal lines of group 20. OmReadLine matches the typed line against them and yields
// the action.
constexpr auto kRegisterForms = std::array {
    OmLiteralForm("20", OmActionOf(RegisterForm::Summary)),
    OmLiteralForm("20/RELOAD", OmActionOf(RegisterForm::Reload)),
    OmLiteralForm("20/CHECK", OmActionOf(RegisterForm::Check)),
    OmLiteralForm("20/QUE", OmActionOf(RegisterForm::Queues)),
};

} // namespace

void OmCmd20Register(COmSession& session)
{
    OmReply& reply = session.Reply();
    OmFormValues values;
    // A line that matches no form gets the generic invalid-parameter reply.
    const OmForm* form = OmReadLine(kRegisterForms, session.CommandLine(), values);
    if (form == nullptr) {
        session.ReplyInvalidParameter();
        return;
    }
    switch (static_cast<RegisterForm>(form->action)) {
    case RegisterForm::Summary: {
        const bool downloaded = session.Context().state.IsRegisterDownloaded();
        std::uint32_t organizations = 0, profiles = 0;
        SubscriberCounters counters;
        {
            const COmRegisterAccess access { session.Register() };
            const CSubscriberRegister& reg = access.Register();
            organizations = reg.organizations.Count();
            profiles = reg.profiles.Count();
            counters = reg.subscribers.Counters();
        }
        OmAppendLine(reply, "*** Subscriber Register ***");
        OmAppendLine(reply, CBoundedString<128>("Download completed:  ") + FormatYesNo(downloaded ? 1 : 0));
        OmAppendLine(reply, "Registers:");
        AppendSummaryValue(reply, "Organizations.....:  ", organizations);
        AppendSummaryValue(reply, "Profiles..........:  ", profiles);
        AppendSummaryValue(reply, "Subscribers.......:  ", counters.ssiRecords);
        OmAppendLine(reply, "Indexes:");
        AppendSummaryValue(reply, "SSI...............:  ", counters.byKind);
        AppendSummaryValue(reply, "User Numbers......:  ", counters.userNumbers);
        AppendSummaryValue(reply, "IP Addresses......:  ", counters.ipHosts);
        OmAppendLine(reply, "SSI Kinds:");
        AppendSummaryValue(reply, "Mobile............:  ", counters.mobile);
        AppendSummaryValue(reply, "Group.............:  ", counters.group);
        AppendSummaryValue(reply, "Application.......:  ", counters.application);
        AppendSummaryValue(reply, "Dial-In...........:  ", counters.dialIn);
        AppendSummaryValue(reply, "Emergency.........:  ", counters.emergency);
        break;
    }
    case RegisterForm::Reload: {
        // The reload is requested only from slots below kOmClientCount, but every slot gets the
        // same reply text.
        if (session.SlotNumber() < kOmClientCount)
            session.Context().reg.Download().RequestReload();
        reply = "Subscriber Register reload from Gateway requested!";
        break;
    }
    case RegisterForm::Check: {
        // The header, ending in a carriage return, comes first; the check appends its error lines
        // and counts after it.
        reply = "***** Subscriber Register *****\r";
        OmCheckLibraryRegister(session.Register(), reply);
        break;
    }
    case RegisterForm::Queues: {
        // Shows three queues, each with its write and read positions: gateway messages in, the
        // API/GUI ring out with one read position per reader, and commands out.
        CRegisterDownload& download = session.Context().reg.Download();
        const CRegisterDownload::RingPositions ring = download.GetRingPositions();
        reply = "** Subscriber Queues **\r";
        OmAppendLine(reply, "Gateway in:");
        AppendPosition(reply, "Input Index.....:", download.Messages().WriteIndex());
        AppendPosition(reply, "Output Index....:", download.Messages().ReadIndex());
        OmAppendLine(reply, "API/GUI out:");
        AppendPosition(reply, "Input Index.....:", ring.write);
        AppendPosition(reply, "API Output Index:", ring.api);
        AppendPosition(reply, "GUI Output Index:", ring.gui);
        OmAppendLine(reply, "Command out:");
        AppendPosition(reply, "Input Index.....:", download.Commands().WriteIndex());
        AppendPosition(reply, "Output Index....:", download.Commands().ReadIndex());
        break;
    }
    }
}
