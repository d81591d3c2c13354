// The change lines of groups 21 and 22 whose checks go beyond the form's
// check letters: adding and deleting profiles and SSIs, associated
// organizations, group permissions and include-table entries. Every line
// that passes goes whole, as typed, into the gateway's command queue; the
// gateway applies it and its update comes back to the register.
#include "om/OmGroups.h"
#include "om/pages/OmPages.h"
#include "om/pages/RegisterGroups.h"
#include "om/pages/RegisterPrint.h"

namespace {

// Entries are matched on their low 24 bits only, so bits above take no part: an entry 0x01000005
// holds number 5.
constexpr std::uint32_t kEntryNumberMask = 0xFFFFFF;

// Scans the whole table and answers whether any entry, once masked, equals number; a zero entry
// does not stop the scan.
template <std::size_t N, typename T> bool Holds(const T (&table)[N], std::uint32_t number, std::uint32_t mask)
{
    for (const T entry : table)
        if ((entry & mask) == number)
            return true;
    return false;
}

// A table counts as full when its last place is taken, whatever holes
// precede it.
template <std::size_t N, typename T> bool Full(const T (&table)[N])
{
    return table[N - 1] != 0;
}

// Null when the line may go on, else the refusal.
using Refusal = const char*;

// An add of a profile that is already configured is a change, so it is judged by the
// own-organization chain, and "" means that chain has already written its refusal. Any other add,
// and any delete, needs the profile inside the home organization's profile range.
Refusal ProfileAddOrDelete(COmSession& session, std::uint32_t profile, bool add)
{
    std::uint32_t home = 0;
    if (add) {
        if (!OmOwnHomeOrganization(session.Register(), home))
            return "Own Home Organization NOT setup!";
        bool configured = false;
        {
            const COmRegisterAccess access { session.Register() };
            configured = access.Register().profiles.Find(profile) != nullptr;
        }
        if (configured)
            return OmCheckOwnOrganizationProfile(session, profile) ? "" : nullptr;
    } else if (!OmOwnHomeOrganization(session.Register(), home)) {
        return "Own Home Organization NOT setup!";
    }
    const COmRegisterAccess access { session.Register() };
    const CSubscriberRegister& reg = access.Register();
    // A home organization number with no record counts as out of range, the same as a profile
    // beyond its limits.
    const OrganizationRecord* organization = reg.organizations.Find(home);
    const bool inRange
        = organization != nullptr && IsInRegisterRange(profile, organization->profileLow, organization->profileHigh);
    if (!inRange)
        return add ? "Profile Number outside permitted range!" : "Profile Number outside permitted add/delete range!";
    // A delete is refused while SsiUsers counts even one SSI holding this profile.
    if (!add && reg.profiles.SsiUsers(profile) != 0)
        return "SSI assigned to Profile!";
    return nullptr;
}

// The organization is matched on its low 16 bits. A delete needs it listed. An add is refused for
// the profile's own home organization, for one already listed, and when the table's last place is
// taken.
Refusal AssociatedOrganization(
    CSubscriberRegister& library, std::uint32_t profile, std::uint32_t organization, bool add)
{
    const COmRegisterAccess access { library };
    const ProfileRecord& p = OmProfileAt(access.Register(), profile);
    const bool listed = Holds(p.associatedOrganizations, organization, 0xFFFF);
    if (!add)
        return listed ? nullptr : "Associated Organization not present!";
    if (organization == p.homeOrganization)
        return "Home Organization cannot be added as Associated Organization!";
    if (listed)
        return "Organization already associated";
    if (Full(p.associatedOrganizations))
        return "Error: Associated Organizations table full!";
    return nullptr;
}

// Add and remove both pass for a number already in the table. Only a new number on an add needs
// the last place free.
Refusal GroupPermission(CSubscriberRegister& library, std::uint32_t profile, std::uint32_t number, bool add)
{
    const COmRegisterAccess access { library };
    const ProfileRecord& p = OmProfileAt(access.Register(), profile);
    // An entry already there is changed, so the table's room does not count.
    if (Holds(p.groupPermissions, number, kEntryNumberMask))
        return nullptr;
    if (!add)
        return "User Number not present!";
    return Full(p.groupPermissions) ? "Error: Group Permission Table full!" : nullptr;
}

// subscriber is the index that check X found for the line's SSI. On an add, the group's own user
// number is refused before the table is searched.
Refusal IncludeEntry(CSubscriberRegister& library, std::int32_t subscriber, std::uint32_t number, bool add)
{
    const COmRegisterAccess access { library };
    const SsiRecord& group = access.Register().subscribers.Slot(static_cast<std::uint32_t>(subscriber));
    if (add && number == group.userNumber)
        return "Can not add own User Number!";
    if (Holds(group.groupIncludes, number, kEntryNumberMask))
        return nullptr;
    if (!add)
        return "User Number not present!";
    return Full(group.groupIncludes) ? "Error: Group Include Table full!" : nullptr;
}

// A form that reads field 3 as a padded IP address adds a mobile. Otherwise the low two bits of
// field 3 pick the kind: 2 and 6 both give SSI_KIND_DIAL_IN.
std::uint8_t AddedKind(const OmForm& form, const OmFormValues& values)
{
    constexpr std::uint8_t kKinds[] = { SSI_KIND_GROUP, SSI_KIND_APPLICATION, SSI_KIND_DIAL_IN, SSI_KIND_EMERGENCY };
    return form.fields[3].parser == OmFieldParser::IpPadded ? SSI_KIND_MOBILE : kKinds[values.field[3] & 3];
}

// Adds an SSI, or replaces the settings of an SSI of the same kind.
Refusal SsiAdd(COmSession& session, const OmForm& form, const OmFormValues& values)
{
    const std::uint32_t ssi = values.field[0];
    const std::uint32_t profile = values.field[1];
    const std::uint32_t userNumber = values.field[2];
    const std::uint8_t kind = AddedKind(form, values);
    const bool mobile = kind == SSI_KIND_MOBILE;
    // Stays 0 unless the SSI is mobile; the address checks below apply only to a mobile.
    std::uint32_t host = 0;
    if (mobile) {
        // As in group 24: a host part the IP index cannot hold is refused.
        host = values.field[3] & RegisterHostMask(OmReadRegisterState(session.Register()).prefixBits);
        if (host > kMaxIpHost)
            return "Invalid parameter";
    }
    bool existing = false;
    // A copy of the existing record, so that its user number and host can be compared after the
    // access closes.
    SsiRecord record {};
    {
        const COmRegisterAccess access { session.Register() };
        const CSubscriberRegister& reg = access.Register();
        const int slot = OmSsiIndexEntry(reg, ssi);
        // A found slot makes the line a change of that SSI, which is allowed only with the same
        // kind.
        if (slot >= 0) {
            record = reg.subscribers.Slot(static_cast<std::uint32_t>(slot));
            if (record.kind != kind)
                return "SSI already used for another Kind!";
            existing = true;
        }
        if (reg.profiles.Find(profile) == nullptr)
            return "Profile Number not configured!";
        const int userHolder = OmUserNumberIndexEntry(reg, userNumber);
        // User number 0 is exempt from the uniqueness test. A holder equal to slot is this same
        // SSI keeping its number. For a new SSI, slot is -1, so any holder refuses.
        if (userNumber != 0 && userHolder >= 0 && userHolder != slot)
            return "User Number already used!";
        const int hostHolder = OmIpHostIndexEntry(reg, host);
        if (mobile && host != 0 && hostHolder >= 0 && hostHolder != slot)
            return "IP Address already used!";
    }
    std::uint32_t home = 0;
    if (!OmOwnHomeOrganization(session.Register(), home))
        return "Own Home Organization NOT setup!";
    // A change of an existing SSI must pass the own-organization chain, whose refusal is already
    // in the reply.
    if (existing && OmCheckOwnOrganizationSsi(session, ssi))
        return "";
    const COmRegisterAccess access { session.Register() };
    const OrganizationRecord* organization = access.Register().organizations.Find(home);
    if (organization == nullptr)
        return "Own Home Organization NOT setup!";
    // Only a new SSI must lie inside the organization's SSI range.
    if (!existing && !IsInRegisterRange(ssi, organization->ssiLow, organization->ssiHigh))
        return "SSI outside permitted range!";
    // Values the record already holds are not checked again; a new 0 is.
    if (!(existing && userNumber == record.userNumber)
        && !IsInRegisterRange(userNumber, organization->userNumberLow, organization->userNumberHigh))
        return "User Number outside permitted range!";
    // A change that keeps host 12 skips the range test; a new or changed host must lie in the
    // organization's range.
    if (mobile && !(existing && host == record.ipHost)
        && !IsInRegisterRange(host, organization->ipHostLow, organization->ipHostHigh))
        return "IP Address outside permitted range!";
    return nullptr;
}

} // namespace

// The action picks the checks to run, and actions without a case, such as Queue, go straight to
// the queue. A null refusal queues the whole typed line, and the reply reports the queue result.
void OmRunChangeAction(COmSession& session, const OmForm& form, const OmRegisterFormValues& v)
{
    const OmFormValues& values = v.values;
    Refusal refusal = nullptr;
    switch (static_cast<OmRegisterAction>(form.action)) {
    case OmRegisterAction::ProfileAdd:
        refusal = ProfileAddOrDelete(session, values.field[0], true);
        break;
    case OmRegisterAction::ProfileDelete:
        refusal = ProfileAddOrDelete(session, values.field[0], false);
        break;
    case OmRegisterAction::AssociatedOrganization:
        // Field 2 chooses the change: 1 adds the organization, and any other value deletes it.
        refusal = AssociatedOrganization(session.Register(), values.field[0], values.field[1], values.field[2] == 1);
        break;
    case OmRegisterAction::GroupPermissionAdd:
        refusal = GroupPermission(session.Register(), values.field[0], values.field[1], true);
        break;
    case OmRegisterAction::GroupPermissionRemove:
        refusal = GroupPermission(session.Register(), values.field[0], values.field[1], false);
        break;
    case OmRegisterAction::IncludeAdd:
        // Include lines are keyed by the subscriber index that check X stored, not by a field.
        refusal = IncludeEntry(session.Register(), v.subscriber, values.field[1], true);
        break;
    case OmRegisterAction::IncludeRemove:
        refusal = IncludeEntry(session.Register(), v.subscriber, values.field[1], false);
        break;
    case OmRegisterAction::SsiAdd:
        refusal = SsiAdd(session, form, values);
        break;
    default:
        break;
    }
    // An empty refusal: a check has put its own text into the reply.
    if (refusal != nullptr) {
        if (refusal[0] != '\0')
            session.Reply() = refusal;
    } else {
        session.ReplyQueued(OmQueueRegisterCommand(session.Context(), session.CommandLine()));
    }
}
