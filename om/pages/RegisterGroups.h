// The register groups 21 to 26 as tables of forms over one runner: the
// browsing forms every group shares, the per-SSI and detail views, and the
// check letters of the forms (see OmForms.h).
#pragma once

#include <cstdint>
#include <span>

#include "om/OmSession.h"
#include "om/pages/OmForms.h"
#include "om/pages/RegisterWalk.h"

enum class OmRegisterAction : std::uint8_t {
    ShowCursor,
    First,
    Next,
    Previous,
    ShowKey,
    ShowRegistration,
    ShowAttachedGroups,
    List,
    ListFirst,
    ListNext,
    ListPrevious,
    SkipList,
    AssociatedOrganizations,
    ServiceRestrictions,
    MobilePermissions,
    ApplicationPermissions,
    DialInPermissions,
    GroupRestrictions,
    RadioCellPermission,
    GroupIncludeTable,
    // Change lines, queued for the gateway once their checks pass.
    Queue,
    ProfileAdd,
    ProfileDelete,
    AssociatedOrganization,
    GroupPermissionAdd,
    GroupPermissionRemove,
    IncludeAdd,
    IncludeRemove,
    SsiAdd,
};

constexpr std::uint8_t OmAction(OmRegisterAction action)
{
    return static_cast<std::uint8_t>(action);
}

struct OmRegisterGroup {
    OmKeySpace space;
    OmSlot::Cursor cursor;
    // The typed key is an IPv4 address whose host part is the key.
    bool addressKey;
    // Lines wait for the register download to complete.
    bool downloadGate;
    void (*show)(COmSession& session, std::uint32_t key);
    void (*list)(COmSession& session, std::uint32_t start, std::uint32_t lines);
    const char* noneText;
    const char* lastText;
    const char* firstText;
    std::span<const OmForm> forms;
};

// The fields read and the subscriber index check X found.
struct OmRegisterFormValues {
    OmFormValues values;
    std::int32_t subscriber = -1;
};

// Runs the form's check letters in order; false, with the refusal as the
// reply, at the first that refuses.
bool OmRunRegisterFormChecks(COmSession& session, const OmForm& form, OmRegisterFormValues& values);

// Recognises the current line among the group's forms, checks it and runs
// its browsing or view action.
void OmRunRegisterGroup(COmSession& session, const OmRegisterGroup& group);

// The change actions: their own checks in order, then the queue.
void OmRunChangeAction(COmSession& session, const OmForm& form, const OmRegisterFormValues& values);

// The key a browsing form typed (field 0), as the group keys it; false for
// an address whose host part lies beyond the IP index.
bool OmTypedKey(CSubscriberRegister& library, const OmRegisterGroup& group, std::uint32_t field, std::uint32_t& key);
