// The radio cell and service restriction dialogs of a profile without the
// window. Each works on the caller's local copy of the profile, which the
// caller keeps only when the dialog ends with OK; not editable, nothing
// changes and OK ends as Cancel.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "korvalden/KorvaldenApi.h"

// Bit 0 of the cell set: the restrictions are active; bit n (1 to 255):
// node n is allowed.
bool CellBit(const ProfileRecord& profile, std::uint32_t bit);
void SetCellBit(ProfileRecord& profile, std::uint32_t bit, bool set);

class CCellRestrictionsModel {
public:
    static constexpr int kNodeRows = 255;

    CCellRestrictionsModel(ProfileRecord& profile, bool editable);

    bool Editable() const { return m_editable; }
    // Row n (1 to 255) shows node n as "%03u".
    static std::string NodeText(int windowRow);
    bool Allowed(int windowRow) const;
    // A click in the "Allow" column: the node's bit follows the box.
    void SetAllowed(int windowRow, bool allowed);
    bool Active() const { return CellBit(m_profile, 0); }
    void SetActive(bool active);
    // True: the dialog ends with OK.
    bool Ok() const { return m_editable; }

private:
    ProfileRecord& m_profile;
    bool m_editable;
};

// The three pages of service restrictions, in tab order.
enum class ServicePage : std::uint8_t {
    Mobile,
    DialIn,
    Application,
};
inline constexpr std::size_t kServicePageCount = 3;

struct ServiceRow {
    std::uint32_t bit;
    const char* text;
};
const char* ServicePageTitle(ServicePage page);
const std::vector<ServiceRow>& ServicePageRows(ServicePage page);

class CServiceRestrictionsModel {
public:
    CServiceRestrictionsModel(ProfileRecord& profile, bool editable);

    bool Editable() const { return m_editable; }
    bool Active() const;
    void SetActive(bool active);

    // A row's "Allow" box (window row from 1): checked when its bit is clear.
    // The boxes reach the record only at OK.
    bool Allowed(ServicePage page, int windowRow) const;
    void SetAllowed(ServicePage page, int windowRow, bool allowed);
    // The "Pos" text: the bit number.
    static std::string PositionText(ServicePage page, int windowRow);
    // Editable: the boxes into the three masks (bits without a row keep
    // their value), then true; not editable: false.
    bool Ok();

private:
    std::uint16_t& Mask(ServicePage page);

    ProfileRecord& m_profile;
    bool m_editable;
    std::array<std::uint16_t, kServicePageCount> m_shown {};
};
