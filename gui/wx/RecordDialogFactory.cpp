// The makers of the record dialogs that are not built yet: their pages open
// nothing. A dialog's own files take its maker from here.
#include "gui/wx/RecordDialogFactory.h"

std::unique_ptr<IOrganizationDialog> MakeOrganizationDialog(wxWindow*)
{
    return nullptr;
}

std::unique_ptr<IProfileDialog> MakeProfileDialog(wxWindow*)
{
    return nullptr;
}

std::unique_ptr<ISsiDetailsDialog> MakeSsiDetailsDialog(wxWindow*)
{
    return nullptr;
}

std::unique_ptr<IRegistrationDialog> MakeRegistrationDialog(wxWindow*)
{
    return nullptr;
}
