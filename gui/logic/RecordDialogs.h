// What the register browser's pages ask of the record dialogs they open and
// tell, and of the message boxes they show. The dialogs are toolkit windows
// of their own; a page reaches each through one of these interfaces, and a
// page without its dialog (a null pointer) opens and tells nothing.
#pragma once

#include <cstdint>
#include <string>

// The modal results the dialogs return.
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

enum class RecordDialogMode : std::uint32_t {
    Change = 0,
    AddCopy = 1, // the number is the record to copy from, 0 on an empty page
};

class IOrganizationDialog {
public:
    virtual ~IOrganizationDialog() = default;
    // Mode 0 shows the organization's details; the modal result.
    virtual int DoModalFor(std::uint32_t number, std::uint32_t mode) = 0;
    // The register changed the organization.
    virtual void OnRecordChanged(std::uint32_t number) = 0;
};

class IProfileDialog {
public:
    virtual ~IProfileDialog() = default;
    virtual int DoModalFor(std::uint32_t number, RecordDialogMode mode, std::uint32_t ownSsi) = 0;
    // Set by the page before each opening: whether the operator may change.
    virtual void SetEditable(bool editable) = 0;
    virtual void OnProfileChanged(std::uint32_t number) = 0;
    virtual void OnProfileRemoved(std::uint32_t number) = 0;
    // The own subscriber's permission changed: the shown profile is stale.
    virtual void MarkRefreshCurrent() = 0;
};

class ISsiDetailsDialog {
public:
    virtual ~ISsiDetailsDialog() = default;
    virtual int RunModal(std::uint32_t ssi, RecordDialogMode mode, std::uint32_t ownSsi) = 0;
    virtual void SetEditMode(bool editable) = 0;
    virtual void OnSsiChanged(std::uint32_t ssi) = 0;
    virtual void OnSsiRemoved(std::uint32_t ssi) = 0;
    // The own subscriber's permission changed, or its record is missing.
    virtual void OnCurrentSsiChanged() = 0;
};

class IRegistrationDialog {
public:
    virtual ~IRegistrationDialog() = default;
    virtual int RunModal(std::uint32_t ssi) = 0;
    virtual void OnRegistrationChanged(std::uint32_t ssi) = 0;
};

// The dialogs of the three pages; the browser does not own them.
struct RecordDialogs {
    IOrganizationDialog* organization = nullptr;
    IProfileDialog* profile = nullptr;
    ISsiDetailsDialog* ssi = nullptr;
    IRegistrationDialog* registration = nullptr;
};

// The pages' message boxes.
class IPagePrompts {
public:
    virtual ~IPagePrompts() = default;
    // Question icon, Yes and No, No the default; true on Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // Information icon, OK.
    virtual void Inform(const std::string& text) = 0;
};
