// The local checks of a register change line: the operator acts for the
// library's own subscriber, which must carry the register-change right, and
// changes only what belongs to its own home organization. They are an early
// answer for the operator; the gateway decides again.
#include "om/OmGroups.h"
#include "om/pages/OmPages.h"
#include "om/pages/RegisterGroups.h"
#include "om/pages/RegisterPrint.h"

namespace {

// Bit 1 of a subscriber's flags grants the right to change the register.
constexpr std::uint16_t kMayChangeRegister = 1u << 1;

// The own SSI's subscriber index, or the refusal text of the own chain.
const char* OwnSubscriber(const COmRegisterAccess& access, int& subscriber)
{
    // The own SSI comes from the register state. One above kMaxSsi is refused before the index is
    // consulted.
    const std::uint32_t own = access.State().ownSsi;
    if (own > kMaxSsi)
        return "Invalid Own SSI!";
    // subscriber is written even when negative; the callers shown use it only after a null return.
    subscriber = OmSsiIndexEntry(access.Register(), own);
    if (subscriber < 0)
        return "Invalid Own Subscriber!";
    return nullptr;
}

// The home organization of a configured profile with a configured home
// organization, or -1.
int HomeOrganization(const CSubscriberRegister& reg, std::uint32_t profile)
{
    // Returns -1 both for a missing profile and for a home organization with no record.
    const ProfileRecord* record = reg.profiles.Find(profile);
    if (record == nullptr)
        return -1;
    const std::uint32_t home = record->homeOrganization;
    if (reg.organizations.Find(home) == nullptr)
        return -1;
    return static_cast<int>(home);
}

// Steps 1 to 4 of the own chain, then the target profile against it.
const char* CheckOwnOrganization(const COmRegisterAccess& access, bool targetIsSsi, std::uint32_t target)
{
    const CSubscriberRegister& reg = access.Register();
    int own = -1;
    if (const char* refusal = OwnSubscriber(access, own))
        return refusal;
    const std::uint32_t ownProfile = reg.subscribers.Slot(static_cast<std::uint32_t>(own)).profile;
    if (reg.profiles.Find(ownProfile) == nullptr)
        return "Invalid Own Profile!";
    const int ownHome = HomeOrganization(reg, ownProfile);
    if (ownHome < 0)
        return "Invalid Own Home Organization!";
    // For an SSI target, the profile compared is the one in its subscriber record. The SSI's range
    // and index entry are checked first.
    std::uint32_t profile = target;
    if (targetIsSsi) {
        if (target > kMaxSsi)
            return "Invalid SSI!";
        const int subscriber = OmSsiIndexEntry(reg, target);
        if (subscriber < 0)
            return "Invalid Subscriber!";
        profile = reg.subscribers.Slot(static_cast<std::uint32_t>(subscriber)).profile;
    }
    if (reg.profiles.Find(profile) == nullptr)
        return "Invalid Profile!";
    const int home = HomeOrganization(reg, profile);
    if (home < 0)
        return "Invalid Home Organization!";
    // Only the home organizations are compared: an own home of 7 against a target home of 9
    // refuses, even when both profiles are configured.
    if (home != ownHome)
        return "NOT Own Home Organization!";
    return nullptr;
}

// The shared ending of the public checks. True means refused, with the text now in the reply;
// false leaves the reply untouched.
bool Refuse(COmSession& session, const char* refusal)
{
    if (refusal == nullptr)
        return false;
    session.Reply() = refusal;
    return true;
}

} // namespace

// Refuses when the own SSI or subscriber is invalid, or when the own subscriber lacks the
// register-change bit. The bit is read only once the index is known to be good.
bool OmCheckChangesPermitted(COmSession& session)
{
    const COmRegisterAccess access { session.Register() };
    int own = -1;
    const char* refusal = OwnSubscriber(access, own);
    if (refusal == nullptr
        && (access.Register().subscribers.Slot(static_cast<std::uint32_t>(own)).flags & kMayChangeRegister) == 0)
        refusal = "Subscriber Register changes not permitted!";
    return Refuse(session, refusal);
}

bool OmCheckProfileConfigured(COmSession& session, std::uint32_t profile)
{
    const COmRegisterAccess access { session.Register() };
    return Refuse(session, access.Register().profiles.Find(profile) == nullptr ? "Profile not configured!" : nullptr);
}

bool OmCheckOwnOrganizationProfile(COmSession& session, std::uint32_t profile)
{
    const COmRegisterAccess access { session.Register() };
    return Refuse(session, CheckOwnOrganization(access, false, profile));
}

bool OmCheckOwnOrganizationSsi(COmSession& session, std::uint32_t ssi)
{
    const COmRegisterAccess access { session.Register() };
    return Refuse(session, CheckOwnOrganization(access, true, ssi));
}

bool OmRunRegisterFormChecks(COmSession& session, const OmForm& form, OmRegisterFormValues& v)
{
    // The letters run in the order the form lists them, and the first refusal ends the run. C, X,
    // O and K read fields that F fills, and K reads the index that X sets, so they must come after
    // those letters. Unknown letters are skipped.
    for (const char* check = form.checks; *check != '\0'; ++check) {
        switch (*check) {
        case 'P':
            if (OmCheckChangesPermitted(session))
                return false;
            break;
        case 'F': {
            // A non-negative result is the index of the first field that failed. That field's own
            // failure text is preferred over the generic reply.
            const int failed = OmReadFormFields(form, session.CommandLine(), v.values);
            if (failed >= 0) {
                const char* text = form.fields[static_cast<std::size_t>(failed)].failure;
                if (text != nullptr)
                    session.Reply() = text;
                else
                    session.ReplyInvalidParameter();
                return false;
            }
            break;
        }
        case 'C':
            if (OmCheckProfileConfigured(session, v.values.field[0]))
                return false;
            break;
        case 'X': {
            const COmRegisterAccess access { session.Register() };
            v.subscriber = OmSsiIndexEntry(access.Register(), v.values.field[0]);
            if (v.subscriber < 0) {
                session.Reply() = "SSI not setup!";
                return false;
            }
            break;
        }
        case 'O':
            // The form's key decides whether field 0 names an SSI or a profile.
            if (form.key == OmFormKey::Ssi ? OmCheckOwnOrganizationSsi(session, v.values.field[0])
                                           : OmCheckOwnOrganizationProfile(session, v.values.field[0]))
                return false;
            break;
        case 'K': {
            // Without check X the subscriber stays -1, and kind 0 is tested.
            std::uint8_t kind = 0;
            if (v.subscriber >= 0) {
                const COmRegisterAccess access { session.Register() };
                kind = access.Register().subscribers.Slot(static_cast<std::uint32_t>(v.subscriber)).kind;
            }
            // Kinds 8 and above are refused before OmKindBit is used. Otherwise the kind's bit
            // must be set in the form's allowed kinds.
            if (kind >= 8 || (form.kinds & OmKindBit(kind)) == 0) {
                session.Reply() = form.kindText != nullptr ? form.kindText : "Invalid parameter";
                return false;
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}
