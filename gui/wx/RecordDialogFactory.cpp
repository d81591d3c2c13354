// The makers of the record dialogs: the organization and registration
// details dialogs and the profile dialog behind the pages' interfaces. The
// SSI details dialog's maker is in its own files.
#include "gui/wx/RecordDialogFactory.h"

#include "gui/wx/ChangeOrganizationDlg.h"
#include "gui/wx/ChangeProfileDlg.h"
#include "gui/wx/SubscriberRegDetailsDlg.h"

namespace {

int ToPageResult(int code)
{
    return code == wxID_OK ? kDialogOk : kDialogCancel;
}

class COrganizationDialogOnToolkit final : public IOrganizationDialog {
public:
    explicit COrganizationDialogOnToolkit(wxWindow* owner)
        : m_dialog(new CChangeOrganizationDlg(owner))
    {
    }
    // The dialog is a child of the owner, which destroys it.
    int DoModalFor(std::uint32_t number, std::uint32_t mode) override
    {
        return ToPageResult(m_dialog->DoModalFor(number, mode));
    }
    void OnRecordChanged(std::uint32_t number) override { m_dialog->OnRecordChanged(number); }

private:
    CChangeOrganizationDlg* m_dialog;
};

class CRegistrationDialogOnToolkit final : public IRegistrationDialog {
public:
    explicit CRegistrationDialogOnToolkit(wxWindow* owner)
        : m_dialog(new CSubscriberRegDetailsDlg(owner))
    {
    }
    int RunModal(std::uint32_t ssi) override { return ToPageResult(m_dialog->RunModal(ssi)); }
    void OnRegistrationChanged(std::uint32_t ssi) override { m_dialog->OnRegistrationChanged(ssi); }

private:
    CSubscriberRegDetailsDlg* m_dialog;
};

} // namespace

std::unique_ptr<IOrganizationDialog> MakeOrganizationDialog(wxWindow* owner)
{
    return std::make_unique<COrganizationDialogOnToolkit>(owner);
}

std::unique_ptr<IProfileDialog> MakeProfileDialog(wxWindow* owner)
{
    return std::make_unique<CChangeProfileDlg>(owner);
}

std::unique_ptr<IRegistrationDialog> MakeRegistrationDialog(wxWindow* owner)
{
    return std::make_unique<CRegistrationDialogOnToolkit>(owner);
}
