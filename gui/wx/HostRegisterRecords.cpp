/*
 * Serves organization, profile and SSI records to the dialogs from the host table. Each getter
 * first checks its number against its range. It asks the host only when that check passes, and it
 * counts a host result of 0 as found.
 */
#include "gui/wx/HostRegisterRecords.h"

#include "gui/wx/GuiHostAccess.h"
#include "register/RegisterRecords.h"

bool CHostRegisterRecords::GetOrganization(std::uint32_t number, OrganizationRecord& record) const
{
    // The && short-circuits, so a number at or past kOrganizationCount never reaches the host.
    return number < kOrganizationCount && Host().GetOrganizationRecord(number, &record) == 0;
}

bool CHostRegisterRecords::GetProfile(std::uint32_t number, ProfileRecord& record) const
{
    return number < kProfileCount && Host().GetProfileRecord(number, &record) == 0;
}

bool CHostRegisterRecords::GetSsi(std::uint32_t ssi, SsiRecord& record) const
{
    return IsSsiInRange(ssi) && Host().GetSsiRecord(ssi, &record) == 0;
}

bool CHostRegisterRecords::GetSsiByUserNo(std::uint32_t userNumber, SsiRecord& record) const
{
    return IsUserNumberInRange(userNumber) && Host().GetSsiRecordByUserNo(userNumber, &record) == 0;
}

const IRegisterRecords& HostRegisterRecords()
{
    // Function-local static: built on the first call and shared by every later caller.
    static const CHostRegisterRecords records;
    return records;
}
