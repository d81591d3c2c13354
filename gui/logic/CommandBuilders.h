// The register change lines of the subscriber window: a deletion, an
// addition, or the difference between an edited and a stored record becomes
// lines of the terminal's groups 21 and 22, each handed to a sink that queues
// it for the gateway (0 queued, else the queue's negative code). The lines
// skip the terminal's local checks; the gateway applies them and answers with
// register updates.
//
//   CCommandBuilders commands([](std::string_view line) { return Queue(line); });
//   if (!commands.SendProfileChanges(edited, stored, false))
//       ...; // commands.Marks() tells which fields' lines were refused
//
// Built lines are never logged: PINCODE lines carry PINs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "korvalden/KorvaldenApi.h"

// Takes one line of at most 128 characters; 0 when it was queued.
using CommandSink = std::function<int(std::string_view)>;

// One byte per byte of a 256-byte record: set where a field's line was refused.
using RecordMarks = std::array<std::uint8_t, 256>;

// One entry of a list difference: the entry's whole value (with its flags
// for group permissions) and whether it is added or removed.
struct ListChange {
    bool added = false;
    std::uint32_t value = 0;
};
// Keyed by the entry's number (an organization, a group's user number), so
// the lines go out in ascending order.
using ListChanges = std::map<std::uint32_t, ListChange>;

// Empty when the two lists are equal. Otherwise every non-empty stored entry
// as removed, every non-empty edited entry as added in its place, and an added
// entry whose whole value the stored list holds taken out again.
ListChanges BuildAssociatedOrgChanges(const ProfileRecord& stored, const ProfileRecord& edited);
// Entries numbered by their low 24 bits (0: empty); a changed flag makes an
// addition and no removal.
ListChanges BuildGroupPermissionMap(const ProfileRecord& stored, const ProfileRecord& edited);
ListChanges BuildGroupIncludeChanges(const SsiRecord& stored, const SsiRecord& edited);

// True when the two SIM identities differ.
bool CompareSimId(const std::uint8_t (&a)[10], const std::uint8_t (&b)[10]);
// '0'-'9', '*', '#' and '+', two digits a byte from the high nibble; another
// character or more than 30 gives false and leaves digits untouched.
bool StringToDialDigits(std::string_view text, PackedDialDigits* digits);
// '+' for a permitted cell, '-' for a barred one, from cell first for count
// cells (none beyond cell 255).
std::string FormatCellMask(const ProfileRecord& profile, std::uint32_t first, std::uint32_t count);

class CCommandBuilders {
public:
    explicit CCommandBuilders(CommandSink sink);

    int SendDeleteProfile(std::uint32_t number);
    int SendDeleteSubscriber(std::uint32_t ssi);
    int SendSecuritySetClear(std::uint32_t ssi);
    int SendSecuritySetRenew(std::uint32_t ssi);
    bool SendAddProfile(const ProfileRecord& profile);
    // False, and nothing sent, for a kind without an ADD form.
    bool SendAddSubscriber(const SsiRecord& ssi);

    // Each field goes out when sendAll is set or it differs; list fields go
    // by their differences, against empty lists with sendAll (the gateway's
    // new record of a copy, an addition or a changed kind). A refused line
    // marks its field and the next one still goes out. True when nothing was
    // marked.
    bool SendProfileChanges(const ProfileRecord& edited, const ProfileRecord& stored, bool sendAll);
    bool SendSubscriberChanges(const SsiRecord& edited, const SsiRecord& stored, bool sendAll);

    // Of the last change builder.
    const RecordMarks& Marks() const { return m_marks; }
    std::uint32_t LinesQueued() const { return m_queued; }

private:
    int Send(std::string_view line);
    // Sends one field's line; a refusal marks bytes [offset, offset + width).
    bool SendField(std::size_t offset, std::size_t width, std::string_view line);
    void BeginChanges();

    CommandSink m_sink;
    RecordMarks m_marks {};
    std::uint32_t m_queued = 0;
};
