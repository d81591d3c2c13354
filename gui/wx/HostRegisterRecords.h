// The register records through the host table of the running GUI.
#pragma once

#include "gui/logic/RegisterRecordsView.h"

class CHostRegisterRecords : public IRegisterRecords {
public:
    bool GetOrganization(std::uint32_t number, OrganizationRecord& record) const override;
    bool GetProfile(std::uint32_t number, ProfileRecord& record) const override;
    bool GetSsi(std::uint32_t ssi, SsiRecord& record) const override;
    bool GetSsiByUserNo(std::uint32_t userNumber, SsiRecord& record) const override;
};

// The one the dialogs read when they are given none.
const IRegisterRecords& HostRegisterRecords();
