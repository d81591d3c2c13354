/*
 * Holds the control state of an SSI record page without any window: each control is an SsiControl
 * kept in a vector and found by its id. The UI feeds edits, clicks, list picks, address changes
 * and focus moves in through the On... handlers. Accepted edits go through OnEditRouted, which
 * looks up the profile or user number, drives the TSI fields, or tells the owner through the
 * registered callback. Derived pages call CreatePage to bind a record and Activate to fill the
 * controls, and they use the shared Fill, Store and Validate helpers for the common, TSI and call
 * transfer fields. Lookup results are kept as bits in m_flags, which validation later turns into
 * messages.
 */
#include "gui/logic/SsiPageModel.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "gui/logic/CommandBuilders.h"
#include "gui/logic/SsiControlIds.h"
#include "textlib/Addresses.h"

using namespace ssi_ids;

bool HasControlCharacter(std::string_view text)
{
    // Bytes below 0x20 and DEL count as control characters; the cast keeps bytes at or above 0x80
    // from reading as negative, so accented text passes.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// Every page gets the description, profile, organization, user number and blocked controls;
// userInUseBit is the flag a subclass uses to mark a user number as taken by another SSI.
CSsiPageModel::CSsiPageModel(const GuiHostApi& host, std::uint32_t accessLevel, std::uint32_t userInUseBit)
    : m_host(host)
    , m_accessLevel(accessLevel)
    , m_userInUseBit(userInUseBit)
{
    AddEdit(kDescription, 24);
    AddEdit(kProfileNumber, 4, true);
    AddEdit(kProfileText, 0, false, true);
    AddEdit(kOrganizationNumber, 0, false, true);
    AddEdit(kOrganizationText, 0, false, true);
    AddEdit(kUserNumber, 7, true);
    AddRadioGroup({ kBlockedYes, kBlockedNo });
}

void CSsiPageModel::AddEdit(int id, std::size_t maxLength, bool digitsOnly, bool alwaysReadOnly)
{
    SsiControl control;
    control.id = id;
    control.kind = SsiControlKind::Edit;
    control.maxLength = maxLength;
    control.digitsOnly = digitsOnly;
    if (alwaysReadOnly)
        control.look.SetReadOnly(true);
    m_controls.push_back(control);
}

void CSsiPageModel::AddControl(int id, SsiControlKind kind)
{
    SsiControl control;
    control.id = id;
    control.kind = kind;
    m_controls.push_back(control);
}

void CSsiPageModel::AddRadioGroup(std::initializer_list<int> ids)
{
    for (int id : ids)
        AddControl(id, SsiControlKind::Radio);
    m_radioGroups.emplace_back(ids);
    // The first id starts checked, so a new group always has one selection; ids must not be empty.
    Mutable(*ids.begin()).checked = true;
}

const SsiControl* CSsiPageModel::Find(int id) const
{
    // A linear search that returns the first match, so a second control with the same id would
    // never be found.
    for (const SsiControl& control : m_controls) {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}

const SsiControl& CSsiPageModel::Control(int id) const
{
    if (const SsiControl* control = Find(id))
        return *control;
    // Asking for an id the page never added throws, for example kTei on a group page.
    throw std::out_of_range("no such control on the page");
}

SsiControl& CSsiPageModel::Mutable(int id)
{
    // The cast is sound because the controls live in the non-const vector. References stay valid
    // only while no control is added, and the pages add controls only in their constructors.
    return const_cast<SsiControl&>(Control(id));
}

const std::vector<int>* CSsiPageModel::RadioGroup(int id) const
{
    for (const std::vector<int>& group : m_radioGroups)
        if (std::find(group.begin(), group.end(), id) != group.end())
            return &group;
    return nullptr;
}

int CSsiPageModel::TakeFocusRequest()
{
    // Reading the request clears it, so each focus move is handed out once; 0 means there is none.
    const int id = m_focusRequest;
    m_focusRequest = 0;
    return id;
}

void CSsiPageModel::CreatePage(std::uint32_t ownSsi, SsiRecord* record, SsiPageMode mode)
{
    // The record is referred to, not copied, and StoreControls writes straight into it. Controls
    // are not filled here; Activate does that.
    m_mode = mode;
    m_ownSsi = ownSsi;
    m_record = record;
    m_active = false;
    m_flags = 0;
    RenewOldRecord();
}

void CSsiPageModel::RenewOldRecord()
{
    // This snapshot lets validation skip the range checks for a user number or IP address that did
    // not change.
    if (m_record != nullptr)
        m_oldRecord = *m_record;
}

bool CSsiPageModel::GetOrganization(OrganizationRecord* out) const
{
    SsiRecord own {};
    ProfileRecord profile {};
    // Follows the page owner's own SSI to its profile and then to that profile's home
    // organization; the chain stops at the first lookup that does not return 0.
    return out != nullptr && m_host.GetSsiRecord(m_ownSsi, &own) == 0
        && m_host.GetProfileRecord(own.profile, &profile) == 0
        && m_host.GetOrganizationRecord(profile.homeOrganization, out) == 0;
}

void CSsiPageModel::Activate()
{
    m_active = true;
    FillControls();
}

void CSsiPageModel::NotifyOwnerChanged()
{
    if (m_ownerChanged)
        m_ownerChanged();
}

void CSsiPageModel::OnEditChanged(int id, std::string_view text)
{
    // Text from the UI is dropped for read-only or disabled edits; SetEditText, used when filling,
    // bypasses these checks.
    SsiControl* control = const_cast<SsiControl*>(Find(id));
    if (control == nullptr || control->kind != SsiControlKind::Edit || control->look.IsReadOnly()
        || !control->look.IsEnabled())
        return;
    control->text = text;
    OnEditRouted(id);
}

void CSsiPageModel::OnRadioClicked(int id)
{
    const SsiControl* control = Find(id);
    if (control == nullptr || control->kind != SsiControlKind::Radio || !control->enabled)
        return;
    for (const std::vector<int>& group : m_radioGroups) {
        if (std::find(group.begin(), group.end(), id) == group.end())
            continue;
        // Every member of the group that holds id is set, so only the clicked one stays checked.
        for (int member : group)
            Mutable(member).checked = member == id;
    }
    OnClickRouted(id);
}

void CSsiPageModel::OnCheckClicked(int id, bool checked)
{
    SsiControl* control = const_cast<SsiControl*>(Find(id));
    if (control == nullptr || control->kind != SsiControlKind::Check || !control->enabled)
        return;
    control->checked = checked;
    OnClickRouted(id);
}

void CSsiPageModel::OnListSelected(int id, int selection)
{
    SsiControl* control = const_cast<SsiControl*>(Find(id));
    if (control == nullptr || control->kind != SsiControlKind::List || !control->enabled)
        return;
    control->selection = selection;
    // The list's read-only twin gets the mode's name; a selection outside the table is still
    // stored but leaves the text as it was.
    if (id == kCallTransferList && selection >= 0 && static_cast<std::size_t>(selection) < kCallTransferModeCount)
        Mutable(kCallTransferText).text = kCallTransferModes[selection];
    OnClickRouted(id);
}

void CSsiPageModel::OnAddressChanged(int id, std::optional<std::uint32_t> address)
{
    SsiControl* control = const_cast<SsiControl*>(Find(id));
    if (control == nullptr || control->kind != SsiControlKind::Address || !control->enabled)
        return;
    control->address = address;
    OnClickRouted(id);
}

void CSsiPageModel::OnFocusEntered(int id)
{
    const SsiControl* control = Find(id);
    // A read-only edit takes no focus.
    if (id != kTsiText || control == nullptr || !control->shown || control->look.IsReadOnly())
        return;
    // Entering the home-subscriber text switches to the three TSI fields and requests focus on the
    // MCC.
    ShowTsiHome(false);
}

void CSsiPageModel::OnFocusLeft(int id, int newFocus)
{
    const auto isTsiField = [](int field) { return field == kTsiMcc || field == kTsiMnc || field == kTsiSsi; };
    // Moving between the three TSI fields keeps them shown; leaving them with all three at 0
    // returns to the home-subscriber text.
    if (!isTsiField(id) || Find(kTsiMcc) == nullptr || isTsiField(newFocus))
        return;
    if (Number(kTsiMcc) == 0 && Number(kTsiMnc) == 0 && Number(kTsiSsi) == 0)
        ShowTsiHome(true);
}

std::string CSsiPageModel::OnButtonClicked(int id)
{
    (void)id;
    return {};
}

void CSsiPageModel::OnEditRouted(int id)
{
    // The profile and user number handlers notify the owner themselves, and RouteTsiEdit does the
    // same for TSI fields; other edits notify only when they were registered through
    // NotifyOnChange.
    if (id == kProfileNumber)
        OnProfileChanged();
    else if (id == kUserNumber)
        OnUserNumberChanged();
    else if (Find(kTsiMcc) != nullptr && RouteTsiEdit(id))
        return;
    else if (std::find(m_notifyIds.begin(), m_notifyIds.end(), id) != m_notifyIds.end())
        NotifyOwnerChanged();
}

void CSsiPageModel::SetEditText(int id, std::string text)
{
    // Routing here means that filling a field runs the same lookups as typing into it.
    Mutable(id).text = std::move(text);
    OnEditRouted(id);
}

void CSsiPageModel::SetReadOnly(int id, bool readOnly)
{
    Mutable(id).look.SetReadOnly(readOnly);
}

void CSsiPageModel::SetFieldEditable(int id, bool editable)
{
    SsiControl& control = Mutable(id);
    if (control.kind == SsiControlKind::Edit)
        control.look.SetEditable(editable);
    else
        control.enabled = editable;
}

void CSsiPageModel::SetEnabled(int id, bool enabled)
{
    SsiControl& control = Mutable(id);
    if (control.kind == SsiControlKind::Edit)
        control.look.SetEnabled(enabled);
    else
        control.enabled = enabled;
}

std::uint32_t CSsiPageModel::Number(int id) const
{
    const std::int64_t value = LeadingLong(Control(id).text);
    // A negative value gives 0 and anything above UINT32_MAX is capped, so callers that cast to 16
    // or 8 bits rely on their own range checks.
    return value < 0 ? 0 : static_cast<std::uint32_t>(std::min<std::int64_t>(value, UINT32_MAX));
}

void CSsiPageModel::SetValid(int id, bool valid)
{
    SsiControl& control = Mutable(id);
    // Only edits carry a validity look; other kinds of control are left alone.
    if (control.kind == SsiControlKind::Edit)
        control.look.SetValid(valid);
}

bool CSsiPageModel::CheckRange(int id, std::int32_t min, std::int32_t max)
{
    const bool valid = ::CheckRange(Control(id).text, min, max);
    SetValid(id, valid);
    return valid;
}

int CSsiPageModel::RadioIndex(std::initializer_list<int> group) const
{
    int index = 0;
    for (int id : group) {
        if (Control(id).checked)
            return index;
        ++index;
    }
    return -1;
}

void CSsiPageModel::SetRadioIndex(std::initializer_list<int> group, int index)
{
    int k = 0;
    // An index outside the group leaves every member unchecked.
    for (int id : group)
        Mutable(id).checked = k++ == index;
}

void CSsiPageModel::Fail(bool& ok, std::string& message, std::string text)
{
    // Only the first failure sets the message; later ones just clear ok. Example: a bad profile
    // number followed by a bad user number reports only the profile message.
    if (ok)
        message = std::move(text);
    ok = false;
}

void CSsiPageModel::FillCommon()
{
    SetLimit(kProfileNumber, 4);
    // Each SetEditText routes the edit, so filling the profile runs OnProfileChanged and filling
    // the user number runs OnUserNumberChanged; a user number of 0 is shown as empty.
    SetEditText(kProfileNumber, std::to_string(m_record->profile));
    SetLimit(kUserNumber, 7);
    SetEditText(kUserNumber, m_record->userNumber == 0 ? std::string() : std::to_string(m_record->userNumber));
    SetLimit(kDescription, 24);
    SetEditText(kDescription, RecordText(m_record->description));
    SetRadioIndex({ kBlockedYes, kBlockedNo }, m_record->blocked != 0 ? 0 : 1);
}

void CSsiPageModel::StoreCommon()
{
    // The 0 to 9999 range checked by ValidateCommon keeps the profile within 16 bits.
    m_record->profile = static_cast<std::uint16_t>(Number(kProfileNumber));
    m_record->userNumber = Number(kUserNumber);
    SetRecordText(m_record->description, Control(kDescription).text);
    // Index 0 is the Yes button; with neither button checked, the record stores 0.
    m_record->blocked = RadioIndex({ kBlockedYes, kBlockedNo }) == 0 ? 1 : 0;
}

void CSsiPageModel::ValidateCommon(bool& ok, std::string& message)
{
    if (!CheckRange(kProfileNumber, 0, 9999))
        Fail(ok, message, "Profile no. must be between 0 and 9999");
    // The no-profile flag comes from OnProfileChanged's lookup, not from the text.
    if ((m_flags & kPageFlagNoProfile) != 0) {
        SetValid(kProfileNumber, false);
        Fail(ok, message, "The specified profile does not exist");
    }

    const std::uint32_t user = Number(kUserNumber);
    if ((m_flags & m_userInUseBit) != 0) {
        SetValid(kUserNumber, false);
        Fail(ok, message, "User no. already in use by another subscriber");
    } else if (!IsEmpty(kUserNumber) && user != m_oldRecord.userNumber) {
        OrganizationRecord organization {};
        if (!GetOrganization(&organization))
            organization = OrganizationRecord {};
        // A failed lookup leaves a zeroed record, so its userNumberHigh of 0 gives the not-allowed
        // message.
        if (organization.userNumberHigh == 0) {
            SetValid(kUserNumber, false);
            Fail(ok, message, "You are not allowed to add user no. in this organization");
        } else if (user < organization.userNumberLow || user > organization.userNumberHigh) {
            SetValid(kUserNumber, false);
            char text[96];
            std::snprintf(text, sizeof(text), "User no. must be between %u and %u", organization.userNumberLow,
                organization.userNumberHigh);
            Fail(ok, message, text);
        } else {
            SetValid(kUserNumber, true);
        }
    } else {
        SetValid(kUserNumber, true);
    }
}

void CSsiPageModel::ValidateText(int id, const char* what, bool& ok, std::string& message)
{
    const bool clean = !HasControlCharacter(Control(id).text);
    SetValid(id, clean);
    if (!clean)
        Fail(ok, message, std::string(what) + " contains illegal characters");
}

void CSsiPageModel::SetCommonEditable(bool editable)
{
    // The profile and organization texts are filled by lookups and stay read-only whatever the
    // value of editable.
    for (int id : { kProfileText, kOrganizationNumber, kOrganizationText })
        SetReadOnly(id, true);
    for (int id : { kDescription, kProfileNumber, kUserNumber })
        SetFieldEditable(id, editable);
    SetEnabled(kBlockedYes, editable);
    SetEnabled(kBlockedNo, editable);
}

void CSsiPageModel::MarkCopiedUserNumber()
{
    // In an add by copy, a non-zero user number came from the source record and is flagged as
    // taken.
    if (m_editMode && m_mode == SsiPageMode::AddCopy && m_record->userNumber != 0)
        m_flags |= m_userInUseBit;
}

void CSsiPageModel::OnProfileChanged()
{
    // Cleared first so that a failed lookup leaves no data from an earlier profile behind.
    m_profile = ProfileRecord {};
    if (m_host.GetProfileRecord(Number(kProfileNumber), &m_profile) != 0) {
        m_profile = ProfileRecord {};
        Mutable(kProfileText).text = kSsiNotSetupText;
        m_flags |= kPageFlagNoProfile;
        Mutable(kOrganizationNumber).text.clear();
        Mutable(kOrganizationText).text = kSsiNotSetupText;
    } else {
        Mutable(kProfileText).text = RecordText(m_profile.description);
        m_flags &= ~kPageFlagNoProfile;
        OrganizationRecord organization {};
        // Home organization 0 is shown with the all-organizations text and is not looked up.
        if (m_profile.homeOrganization == 0) {
            Mutable(kOrganizationNumber).text = "0";
            Mutable(kOrganizationText).text = kSsiAllOrganizationsText;
        } else if (m_host.GetOrganizationRecord(m_profile.homeOrganization, &organization) == 0) {
            Mutable(kOrganizationNumber).text = std::to_string(m_profile.homeOrganization);
            Mutable(kOrganizationText).text = RecordText(organization.description);
        } else {
            Mutable(kOrganizationNumber).text.clear();
            Mutable(kOrganizationText).text = kSsiNotSetupText;
        }
    }
    // The security texts depend on the profile's security mode, so they are refreshed on each
    // profile change.
    RefreshSecurityTexts();
    NotifyOwnerChanged();
}

void CSsiPageModel::OnUserNumberChanged()
{
    SsiRecord holder {};
    const bool found = m_host.GetSsiRecordByUserNo(Number(kUserNumber), &holder) == 0;
    // Only Change and AddCopy set or clear the bit; in Change mode, the record's own SSI holding
    // the number does not count as in use.
    std::optional<bool> inUse;
    if (m_mode == SsiPageMode::Change)
        inUse = found && holder.ssi != m_record->ssi;
    else if (m_mode == SsiPageMode::AddCopy)
        inUse = found;
    if (inUse.has_value())
        m_flags = *inUse ? (m_flags | m_userInUseBit) : (m_flags & ~m_userInUseBit);
    NotifyOwnerChanged();
}

void CSsiPageModel::AddTsiControls()
{
    AddEdit(kTsiText, 0);
    AddEdit(kTsiMcc, 4, true);
    AddEdit(kTsiMnc, 5, true);
    AddEdit(kTsiSsi, 8, true);
    AddControl(kTsiSeparator1, SsiControlKind::Static);
    AddControl(kTsiSeparator2, SsiControlKind::Static);
    Mutable(kTsiText).text = kSsiHomeSubscriberText;
}

void CSsiPageModel::ShowTsiHome(bool home)
{
    SetShown(kTsiText, home);
    // The text is reset each time, so an edit to it never sticks.
    Mutable(kTsiText).text = kSsiHomeSubscriberText;
    for (int id : { kTsiMcc, kTsiMnc, kTsiSsi, kTsiSeparator1, kTsiSeparator2 })
        SetShown(id, !home);
    if (!home)
        RequestFocus(kTsiMcc);
}

void CSsiPageModel::FillTsi()
{
    SetLimit(kTsiMcc, 4);
    SetLimit(kTsiMnc, 5);
    SetLimit(kTsiSsi, 8);
    // All three visiting fields at 0 give the home view; otherwise the numbers are shown and the
    // home text is hidden.
    if (m_record->visitingSsi == 0 && m_record->visitingMnc == 0 && m_record->visitingMcc == 0) {
        for (int id : { kTsiMcc, kTsiMnc, kTsiSsi })
            SetEditText(id, std::string());
        ShowTsiHome(true);
    } else {
        SetEditText(kTsiMcc, std::to_string(m_record->visitingMcc));
        SetEditText(kTsiMnc, std::to_string(m_record->visitingMnc));
        SetEditText(kTsiSsi, std::to_string(m_record->visitingSsi));
        ShowTsiHome(false);
    }
}

void CSsiPageModel::StoreTsi()
{
    m_record->visitingMcc = static_cast<std::uint16_t>(Number(kTsiMcc));
    m_record->visitingMnc = static_cast<std::uint16_t>(Number(kTsiMnc));
    m_record->visitingSsi = Number(kTsiSsi);
}

void CSsiPageModel::ValidateTsi(bool& ok, std::string& message)
{
    const std::uint32_t mcc = Number(kTsiMcc);
    const std::uint32_t mnc = Number(kTsiMnc);
    const std::uint32_t ssi = Number(kTsiSsi);
    // All three at 0 is the home subscriber and is valid.
    if (mcc == 0 && mnc == 0 && ssi == 0) {
        for (int id : { kTsiMcc, kTsiMnc, kTsiSsi })
            SetValid(id, true);
        return;
    }
    // An empty field reads as 0 here, as it is stored.
    const auto check = [&](int id, std::uint32_t value, std::uint32_t low, std::uint32_t high, const char* text) {
        const bool valid = value >= low && value <= high;
        SetValid(id, valid);
        if (!valid)
            Fail(ok, message, text);
    };
    // The MNC is checked first, so its message wins when several values are out of range. Example:
    // MCC 5, MNC 0 and SSI 0 fail only on the SSI, whose lower bound is 1.
    check(kTsiMnc, mnc, 0, 16383, "MNC must be between 0 and 16383");
    check(kTsiMcc, mcc, 0, 1023, "MCC must be between 0 and 1023");
    check(kTsiSsi, ssi, 1, 16777215, "SSI must be between 1 and 16777215");
}

void CSsiPageModel::SetTsiEditable(bool editable)
{
    for (int id : { kTsiText, kTsiMcc, kTsiMnc, kTsiSsi })
        SetFieldEditable(id, editable);
}

bool CSsiPageModel::RouteTsiEdit(int id)
{
    if (id == kTsiMcc) {
        // Reaching the length limit of 4 in the MCC moves focus to the MNC, and reaching 5 in the
        // MNC moves it to the SSI.
        if (Control(id).text.size() >= 4)
            RequestFocus(kTsiMnc);
    } else if (id == kTsiMnc) {
        if (Control(id).text.size() >= 5)
            RequestFocus(kTsiSsi);
    } else if (id != kTsiSsi) {
        // Any other id, including the home-subscriber text, goes back to the remaining checks in
        // OnEditRouted.
        return false;
    }
    NotifyOwnerChanged();
    return true;
}

void CSsiPageModel::AddCallTransferControls()
{
    AddControl(kCallTransferList, SsiControlKind::List);
    AddEdit(kCallTransferText, 0, false, true);
    AddEdit(kTransferNumber, 30);
    AddEdit(kTransferTime, 2, true);
    AddControl(kTransferTimeSpin, SsiControlKind::Spin);
}

void CSsiPageModel::FillCallTransfer()
{
    // A stored mode outside the table falls back to entry 0.
    const int selection = m_record->callTransferMode < kCallTransferModeCount ? m_record->callTransferMode : 0;
    Mutable(kCallTransferList).selection = selection;
    Mutable(kCallTransferText).text = kCallTransferModes[selection];
    SetShown(kCallTransferText, false);
    SetLimit(kTransferNumber, 30);
    SetEditText(kTransferNumber, std::string(FormatDialString(m_record->callTransferNumber).View()));
    SetLimit(kTransferTime, 2);
    SetEditText(kTransferTime, std::to_string(m_record->callTransferTime));
}

void CSsiPageModel::StoreCallTransfer()
{
    const int selection = Control(kCallTransferList).selection;
    m_record->callTransferMode = static_cast<std::uint8_t>(selection < 0 ? 0 : selection);
    PackedDialDigits digits {};
    // The number is written only when it parses, so an entry that does not parse keeps the
    // previous digits.
    if (StringToDialDigits(Control(kTransferNumber).text, &digits))
        m_record->callTransferNumber = digits;
    // Validated to 5 to 60 beforehand, which fits in the byte.
    m_record->callTransferTime = static_cast<std::uint8_t>(Number(kTransferTime));
}

void CSsiPageModel::SetCallTransferEditable(bool editable)
{
    SetReadOnly(kCallTransferText, true);
    SsiControl& spin = Mutable(kTransferTimeSpin);
    // The spin range matches the 5 to 60 second check in ValidateTransferTime.
    spin.spinMin = 5;
    spin.spinMax = 60;
    SetEnabled(kCallTransferList, editable);
    SetShown(kCallTransferList, editable);
    SetShown(kCallTransferText, !editable);
    SetFieldEditable(kTransferNumber, editable);
    SetFieldEditable(kTransferTime, editable);
    SetEnabled(kTransferTimeSpin, editable);
}

void CSsiPageModel::ValidateTransferNumber(bool& ok, std::string& message)
{
    const std::string& text = Control(kTransferNumber).text;
    // Only digits, *, # and + pass; an empty number is valid.
    const bool valid = std::all_of(
        text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+'; });
    SetValid(kTransferNumber, valid);
    if (!valid)
        Fail(ok, message, "Call transfer no. contains illegal characters");
}

void CSsiPageModel::ValidateTransferTime(bool& ok, std::string& message)
{
    if (!CheckRange(kTransferTime, 5, 60))
        Fail(ok, message, "Call transfer time must be between 5 and 60 seconds");
}
