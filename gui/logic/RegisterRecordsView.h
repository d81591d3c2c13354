// The register records as the record dialogs read them: whole 256-byte
// copies, found by key; false when the register holds no such record. The
// window host reads them through the host table, tests from a fake.
#pragma once

#include <cstdint>

#include "korvalden/KorvaldenApi.h"

class IRegisterRecords {
public:
    virtual ~IRegisterRecords() = default;

    virtual bool GetOrganization(std::uint32_t number, OrganizationRecord& record) const = 0;
    virtual bool GetProfile(std::uint32_t number, ProfileRecord& record) const = 0;
    virtual bool GetSsi(std::uint32_t ssi, SsiRecord& record) const = 0;
    // Through the register's user-number index.
    virtual bool GetSsiByUserNo(std::uint32_t userNumber, SsiRecord& record) const = 0;
};
