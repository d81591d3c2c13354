// The record dialogs that the subscriber window's pages open, made for the
// window that owns them. Each is a toolkit dialog of its own behind the
// page's interface; one that is not there (null) leaves its page opening
// nothing.
#pragma once

#include <memory>

#include "gui/logic/RecordDialogs.h"

class wxWindow;

struct CRecordDialogSet {
    std::unique_ptr<IOrganizationDialog> organization;
    std::unique_ptr<IProfileDialog> profile;
    std::unique_ptr<ISsiDetailsDialog> ssi;
    std::unique_ptr<IRegistrationDialog> registration;

    RecordDialogs Pointers() const { return { organization.get(), profile.get(), ssi.get(), registration.get() }; }
};

// One maker per dialog, each in the dialog's own files.
std::unique_ptr<IOrganizationDialog> MakeOrganizationDialog(wxWindow* owner);
std::unique_ptr<IProfileDialog> MakeProfileDialog(wxWindow* owner);
std::unique_ptr<ISsiDetailsDialog> MakeSsiDetailsDialog(wxWindow* owner);
std::unique_ptr<IRegistrationDialog> MakeRegistrationDialog(wxWindow* owner);

inline CRecordDialogSet MakeRecordDialogs(wxWindow* owner)
{
    CRecordDialogSet set;
    set.organization = MakeOrganizationDialog(owner);
    set.profile = MakeProfileDialog(owner);
    set.ssi = MakeSsiDetailsDialog(owner);
    set.registration = MakeRegistrationDialog(owner);
    return set;
}
