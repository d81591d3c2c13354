/*
 * Models for the radio cell and service restriction dialogs, each editing a ProfileRecord held by
 * reference and doing nothing on any setter when built non-editable. Cell restrictions go straight
 * into the profile's 256-bit cellMap: bit 0 is the active flag and bits 1 to 255 are one bit per
 * node row. Service restrictions are copied into m_shown at construction, and SetAllowed changes
 * only that copy. Ok then merges the copy into the profile's three masks, and only for the bits
 * that have a row. In a service mask a set bit means restricted, so an "allowed" box is a clear
 * bit.
 */
#include "gui/logic/ProfileRestrictionModels.h"

#include <cstdio>

namespace {

// Bit 6 of profile.flags is the service restrictions' active flag; SetActive writes it straight
// into the profile, not through m_shown.
constexpr std::uint32_t kServiceRestrictionsActive = 1u << 6;

std::size_t PageIndex(ServicePage page)
{
    // Relies on the enumerators Mobile, DialIn and Application being 0, 1 and 2, the order of
    // kTitles and of m_shown.
    return static_cast<std::size_t>(page);
}

} // namespace

bool CellBit(const ProfileRecord& profile, std::uint32_t bit)
{
    // bit / 32 picks the word and bit % 32 the position inside it; for example, bit 37 is bit 5 of
    // word 1. Bits 256 and above read as false instead of indexing past the map.
    return bit < 256 && (profile.cellMap[bit / 32] >> (bit % 32) & 1u) != 0;
}

void SetCellBit(ProfileRecord& profile, std::uint32_t bit, bool set)
{
    // Bits at or beyond 256 are ignored without notice.
    if (bit >= 256)
        return;
    const std::uint32_t mask = 1u << (bit % 32);
    std::uint32_t& word = profile.cellMap[bit / 32];
    word = set ? word | mask : word & ~mask;
}

CCellRestrictionsModel::CCellRestrictionsModel(ProfileRecord& profile, bool editable)
    : m_profile(profile)
    , m_editable(editable)
{
}

std::string CCellRestrictionsModel::NodeText(int windowRow)
{
    char text[8];
    // "%03u" pads to three digits, so row 7 gives "007" and row 255 gives "255". With the value
    // masked to 16 bits, at most five digits plus the terminator fit in the 8-byte buffer.
    std::snprintf(text, sizeof text, "%03u", static_cast<unsigned>(windowRow) & 0xFFFFu);
    return text;
}

bool CCellRestrictionsModel::Allowed(int windowRow) const
{
    // Row n reads bit n directly; the lower bound keeps row 0 from reading the active flag in bit
    // 0.
    return windowRow >= 1 && windowRow <= kNodeRows && CellBit(m_profile, static_cast<std::uint32_t>(windowRow));
}

void CCellRestrictionsModel::SetAllowed(int windowRow, bool allowed)
{
    // Same bounds as Allowed, so the grid can never change the active flag in bit 0.
    if (m_editable && windowRow >= 1 && windowRow <= kNodeRows)
        SetCellBit(m_profile, static_cast<std::uint32_t>(windowRow), allowed);
}

void CCellRestrictionsModel::SetActive(bool active)
{
    // Bit 0 of the cell map is the active flag, and it is written straight into the profile.
    if (m_editable)
        SetCellBit(m_profile, 0, active);
}

const char* ServicePageTitle(ServicePage page)
{
    static constexpr const char* kTitles[] = { "Mobile", "Dial-In", "Application" };
    // The index follows the enum order, giving "Mobile", "Dial-In" and "Application".
    return kTitles[PageIndex(page)];
}

const std::vector<ServiceRow>& ServicePageRows(ServicePage page)
{
    // Each entry pairs a mask bit with its label, listed in window order, so window row n is
    // element n - 1. Mobile uses bits 0 to 11, Dial-In only bit 6 and Application bits 0 to 8; Ok
    // never touches bits that are not listed.
    static const std::vector<ServiceRow> kMobile = {
        { 0, "Individual Duplex Call to Mobile" },
        { 1, "Individual Duplex Call from Mobile" },
        { 2, "Individual Simplex Call to Mobile" },
        { 3, "Individual Simplex Call from Mobile" },
        { 4, "Individual Call to Voice Gateway" },
        { 5, "Individual Call from Voice Gateway" },
        { 6, "Individual Call to Application Gateway" },
        { 7, "Individual Call from Application Gateway" },
        { 8, "Group Access" },
        { 9, "Send SDS" },
        { 10, "Receive Individual SDS" },
        { 11, "Packet Data Access" },
    };
    static const std::vector<ServiceRow> kDialIn = {
        { 6, "Group Access" },
    };
    static const std::vector<ServiceRow> kApplication = {
        { 0, "Individual Call to Mobile" },
        { 1, "Individual Call from Mobile" },
        { 2, "Individual Call to Voice Gateway" },
        { 3, "Individual Call from Voice Gateway" },
        { 4, "Individual Call to Application Gateway" },
        { 5, "Individual Call from Application Gateway" },
        { 6, "Group Access" },
        { 7, "Send SDS" },
        { 8, "Receive Individual SDS" },
    };
    // Application breaks out to the final return, so any value other than Mobile or DialIn gets
    // the application rows.
    switch (page) {
    case ServicePage::Mobile:
        return kMobile;
    case ServicePage::DialIn:
        return kDialIn;
    case ServicePage::Application:
        break;
    }
    return kApplication;
}

// m_shown starts as a copy of the three masks in PageIndex order; the boxes edit only this copy
// until Ok.
CServiceRestrictionsModel::CServiceRestrictionsModel(ProfileRecord& profile, bool editable)
    : m_profile(profile)
    , m_editable(editable)
    , m_shown { profile.mobileServiceRestrictions, profile.dialInServiceRestrictions,
        profile.applicationServiceRestrictions }
{
}

bool CServiceRestrictionsModel::Active() const
{
    return (m_profile.flags & kServiceRestrictionsActive) != 0;
}

void CServiceRestrictionsModel::SetActive(bool active)
{
    if (m_editable)
        m_profile.flags
            = active ? m_profile.flags | kServiceRestrictionsActive : m_profile.flags & ~kServiceRestrictionsActive;
}

bool CServiceRestrictionsModel::Allowed(ServicePage page, int windowRow) const
{
    const auto& rows = ServicePageRows(page);
    if (windowRow < 1 || windowRow > static_cast<int>(rows.size()))
        return false;
    // Example: Mobile window row 9 is rows[8] with bit 8, so the box is checked when bit 8 of
    // m_shown[0] is clear. A row out of range reads as not allowed.
    return (m_shown[PageIndex(page)] >> rows[static_cast<std::size_t>(windowRow - 1)].bit & 1u) == 0;
}

void CServiceRestrictionsModel::SetAllowed(ServicePage page, int windowRow, bool allowed)
{
    const auto& rows = ServicePageRows(page);
    if (!m_editable || windowRow < 1 || windowRow > static_cast<int>(rows.size()))
        return;
    // The bits in the tables are all below 16, so narrowing the mask to 16 bits loses nothing.
    const auto mask = static_cast<std::uint16_t>(1u << rows[static_cast<std::size_t>(windowRow - 1)].bit);
    std::uint16_t& shown = m_shown[PageIndex(page)];
    // Allowing clears the bit and restricting sets it, the reverse of the box.
    shown = static_cast<std::uint16_t>(allowed ? shown & ~mask : shown | mask);
}

std::string CServiceRestrictionsModel::PositionText(ServicePage page, int windowRow)
{
    const auto& rows = ServicePageRows(page);
    if (windowRow < 1 || windowRow > static_cast<int>(rows.size()))
        return std::string();
    // For example, Dial-In row 1 gives "6"; rows out of range give an empty string.
    return std::to_string(rows[static_cast<std::size_t>(windowRow - 1)].bit);
}

std::uint16_t& CServiceRestrictionsModel::Mask(ServicePage page)
{
    // Returns a reference into the profile so that Ok writes through it.
    switch (page) {
    case ServicePage::Mobile:
        return m_profile.mobileServiceRestrictions;
    case ServicePage::DialIn:
        return m_profile.dialInServiceRestrictions;
    case ServicePage::Application:
        break;
    }
    return m_profile.applicationServiceRestrictions;
}

bool CServiceRestrictionsModel::Ok()
{
    if (!m_editable)
        return false;
    for (std::size_t index = 0; index < kServicePageCount; ++index) {
        const auto page = static_cast<ServicePage>(index);
        std::uint16_t& mask = Mask(page);
        for (const ServiceRow& row : ServicePageRows(page)) {
            const auto bit = static_cast<std::uint16_t>(1u << row.bit);
            // Each listed bit takes its value from m_shown while every other bit keeps the
            // profile's. Example: Dial-In mask 0x0041 with m_shown 0x0000 clears only bit 6,
            // giving 0x0001.
            mask = static_cast<std::uint16_t>((mask & ~bit) | (m_shown[index] & bit));
        }
    }
    return true;
}
