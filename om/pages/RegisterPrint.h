// The register print pages as functions of a register the caller holds
// under its read lock (COmRegisterAccess), so that the walks and the session
// pages of om/OmGroups.h share them without taking the lock twice.
#pragma once

#include <cstdint>

#include "om/OmPeerText.h"
#include "om/OmTerminal.h"
#include "register/RegisterRecords.h"
#include "register/RegisterTables.h"

// A text field of a record as the pages print it: at most the field's own
// characters (the length word is the gateway's), control bytes as blanks.
template <typename Field> auto OmRecordText(const Field& field)
{
    return OmPeerText(RecordText(field));
}

// '+' for a set bit and '-' for a clear one, bit 15 first. Parsing reads
// exactly the first 16 characters (the caller passes a field of that
// width) and leaves the mask alone on any other character.
bool ParseFlagMask16(const CBoundedString<128>& text, std::uint16_t& mask);
CBoundedString<16> FormatFlagMask16(std::uint16_t mask);

// The record of a profile number or the store's empty record for a number
// outside the table, so that a gateway's out-of-range number never indexes.
const ProfileRecord& OmProfileAt(const CSubscriberRegister& reg, std::uint32_t profile);
// The subscriber index the raw index entry gives, or -1.
int OmSsiIndexEntry(const CSubscriberRegister& reg, std::uint32_t ssi);
int OmUserNumberIndexEntry(const CSubscriberRegister& reg, std::uint32_t number);
int OmIpHostIndexEntry(const CSubscriberRegister& reg, std::uint32_t host);

void OmAppendOrganizationPage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t base, std::uint32_t number);
void OmAppendOrganizationListLine(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t number);
void OmAppendProfilePage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t number);
void OmAppendProfileListLine(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t number);
void OmAppendSsiPage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t base, std::uint32_t subscriber);
void OmAppendRegistrationPage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t subscriber);
void OmAppendAttachedGroupsPage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t subscriber);
void OmAppendGroupIncludeTablePage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t subscriber);
void OmAppendSsiListHeader(OmReply& reply);
void OmAppendSsiListLine(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t base, std::uint32_t subscriber);
