/*
 * Builds the SSI details dialog's window anew for each RunModal and keeps it in step with the
 * details model. Every SSI edit, kind choice and button press goes to the model first, and then
 * ShowModel repaints the window and all five type pages from it. CSubscriberDetailsDlg owns the
 * model and the progress object across openings. m_window points at the window on RunModal's stack
 * only while RunModal runs, so register notices and the group-includes editor reach a window only
 * then. CSsiDetailsDialogOnToolkit puts it behind ISsiDetailsDialog and maps wx result codes to
 * kDialogOk or kDialogCancel.
 */
#include "gui/wx/SubscriberDetailsDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <array>

#include "gui/logic/SsiControlIds.h"
#include "gui/wx/ColorEdit.h"
#include "gui/wx/GuiHostAccess.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/ParentModal.h"
#include "gui/wx/RecordDialogFactory.h"
#include "gui/wx/SsiDialogSeams.h"
#include "gui/wx/SubscriberTypePages.h"
#include "gui/wx/WindowLook.h"

using namespace ssi_ids;

namespace {

// Model strings are decoded as UTF-8 here.
wxString Text(const std::string& text)
{
    return wxString::FromUTF8(text);
}

} // namespace

// The dialog's window, built anew for every opening.
class CSubscriberDetailsWindow : public TParentModal<wxDialog> {
public:
    CSubscriberDetailsWindow(wxWindow* parent, CSsiDetailsModel& model);

    // Paints the dialog and its pages from the model.
    void ShowModel();
    CSubscriberDetailsChildDlg* Page(std::size_t index) const { return m_pages.at(index); }

private:
    void CreateControls();
    void OnOk();

    CSsiDetailsModel& m_model;
    wxTextCtrl* m_message = nullptr;
    wxStaticBox* m_pageFrame = nullptr;
    wxSimplebook* m_book = nullptr;
    // Slot i is book page i and is bound to model Page(i), so this order must match kSsiKindNames,
    // whose names label the book's pages.
    std::array<CSubscriberDetailsChildDlg*, kSsiPageCount> m_pages {};
    CColorEdit* m_ssi = nullptr;
    wxChoice* m_kinds = nullptr;
    CColorEdit* m_kindText = nullptr;
    wxButton* m_refresh = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_apply = nullptr;
    // The Refresh button's own font and a bold copy of it; ShowModel swaps between them as
    // RefreshBold says.
    wxFont m_normalFont;
    wxFont m_boldFont;
};

CSubscriberDetailsWindow::CSubscriberDetailsWindow(wxWindow* parent, CSsiDetailsModel& model)
    : TParentModal<wxDialog>(parent, kSubscriberDetailsDialogId, "Subscriber details", wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , m_model(model)
{
    SetIcons(WindowIcons(WindowIcon::Other));
    CreateControls();
    // Enter maps to the OK id and Escape to the Cancel id, so both keys go through the same
    // handlers as the buttons.
    SetAffirmativeId(kOk);
    SetEscapeId(kCancel);
    // The size the built layout needs becomes the dialog's least size; it can grow from there,
    // since it has a resize border.
    GetSizer()->SetSizeHints(this);
}

void CSubscriberDetailsWindow::CreateControls()
{
    // Four horizontal dialog units, used for every margin and spacing in the dialog.
    const int gap = DesignDialogUnitsX(this, 4);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_ANY, "SSI:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    m_ssi = new CColorEdit(this, kSsi, 8, true);
    m_ssi->SetMinSize(wxSize(FieldWidth(m_ssi, 50, { "16777215" }), -1));
    top->Add(m_ssi, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3 * gap);
    top->Add(new wxStaticText(this, wxID_ANY, "SSI Type:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    wxArrayString kinds;
    for (const char* name : kSsiKindNames)
        kinds.Add(name);
    m_kinds = new wxChoice(this, kKindList, wxDefaultPosition, wxDefaultSize, kinds);
    top->Add(m_kinds, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    // The kind text is read-only and starts hidden; ShowModel shows it or the kind list as the
    // model's flags say.
    m_kindText = new CColorEdit(this, kKindText, 0);
    m_kindText->SetReadOnly(true);
    m_kindText->Hide();
    top->Add(m_kindText, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    top->AddStretchSpacer();
    m_refresh = new wxButton(this, kRefresh, kRefreshText);
    top->Add(m_refresh, 0, wxALIGN_CENTER_VERTICAL);
    m_normalFont = m_refresh->GetFont();
    m_boldFont = m_normalFont;
    // A numeric weight of 700 is the bold weight.
    m_boldFont.SetNumericWeight(700);

    // The frame grows with the dialog; the pages fill it.
    m_pageFrame = new wxStaticBox(this, kPageFrame, wxString());
    auto* frame = new wxStaticBoxSizer(m_pageFrame, wxVERTICAL);
    m_book = new wxSimplebook(m_pageFrame, wxID_ANY);
    m_pages[0] = new CSubscriberTypeDlgMobile(m_book, m_model.Page(0));
    m_pages[1] = new CSubscriberTypeDlgGroup(m_book, m_model.Page(1));
    m_pages[2] = new CSubscriberTypeDlgApp(m_book, m_model.Page(2));
    m_pages[3] = new CSubscriberTypeDlgDialIn(m_book, m_model.Page(3));
    m_pages[4] = new CSubscriberTypeDlgEmergency(m_book, m_model.Page(4));
    for (std::size_t i = 0; i < kSsiPageCount; ++i) {
        m_book->AddPage(m_pages[i], kSsiKindNames[i]);
        // A page's change has the dialog show its checks again.
        m_pages[i]->SetOwnerChanged([this] { ShowModel(); });
    }
    frame->Add(m_book, 1, wxEXPAND);

    m_message = new wxTextCtrl(this, kMessage, wxString(), wxDefaultPosition, DesignDialogUnits(this, wxSize(-1, 22)),
        wxTE_MULTILINE | wxTE_READONLY);
    // The read-only message box takes the button-face colour, so it reads as a status line rather
    // than an input.
    m_message->SetBackgroundColour(FieldColourOf(FieldColour::ButtonFace));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_ok = new wxButton(this, kOk, "OK");
    m_ok->SetDefault();
    buttons->Add(m_ok, 0, wxLEFT, gap);
    buttons->Add(new wxButton(this, kCancel, "Cancel"), 0, wxLEFT, gap);
    m_apply = new wxButton(this, kApply, "Apply");
    buttons->Add(m_apply, 0, wxLEFT, gap);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxALL | wxEXPAND, gap);
    sizer->Add(frame, 1, wxLEFT | wxRIGHT | wxEXPAND, gap);
    sizer->Add(m_message, 0, wxALL | wxEXPAND, gap);
    sizer->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, gap);
    SetSizer(sizer);

    // ShowModel writes this box with ChangeValue, which sends no wxEVT_TEXT, so repainting never
    // re-enters this handler.
    Bind(
        wxEVT_TEXT,
        [this](wxCommandEvent& event) {
            m_model.OnSsiTextChanged(std::string(event.GetString().utf8_str()));
            ShowModel();
        },
        kSsi);
    m_kinds->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        m_model.SelectKind(event.GetSelection());
        ShowModel();
    });
    m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
    m_apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_model.Apply();
        ShowModel();
    });
    m_refresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_model.Refresh();
        ShowModel();
    });
    // Cancel closes at once and does not consult the model.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, kCancel);
}

void CSubscriberDetailsWindow::OnOk()
{
    // If the model refuses OK, the dialog stays open and is repainted, so that the model's message
    // shows.
    if (m_model.Ok())
        EndModal(wxID_OK);
    else
        ShowModel();
}

// Each control is written only when it differs from the model, so a repaint leaves an unchanged
// edit and its caret alone. Visibility changes are collected so that Layout runs once, and only
// when something was shown or hidden.
void CSubscriberDetailsWindow::ShowModel()
{
    bool shownChanged = false;
    const auto show = [&shownChanged](wxWindow* window, bool shown) {
        if (window->IsShown() != shown) {
            window->Show(shown);
            shownChanged = true;
        }
    };
    SetTitle(Text(m_model.Title()));
    const wxString ssi = Text(m_model.SsiField().text);
    if (m_ssi->GetValue() != ssi)
        m_ssi->ChangeValue(ssi);
    m_ssi->SetLook(m_model.SsiField().look);
    // When the kind list is not showing the model's selection, it is set to that selection.
    if (m_kinds->GetSelection() != m_model.KindSelection())
        m_kinds->SetSelection(m_model.KindSelection());
    m_kinds->Enable(m_model.KindListEnabled());
    show(m_kinds, m_model.KindListShown());
    m_kindText->ChangeValue(Text(m_model.KindText()));
    m_kindText->SetLook(m_model.KindTextControl().look);
    show(m_kindText, m_model.KindTextControl().shown);
    if (m_message->GetValue() != Text(m_model.Message()))
        m_message->ChangeValue(Text(m_model.Message()));
    m_ok->Enable(m_model.OkEnabled());
    m_apply->Enable(m_model.ApplyEnabled());
    m_refresh->SetLabel(m_model.RefreshLabel());
    m_refresh->SetFont(m_model.RefreshBold() ? m_boldFont : m_normalFont);
    show(m_pageFrame, m_model.PageFrameShown());
    // The frame and the book are shown or hidden together under the same flag.
    show(m_book, m_model.PageFrameShown());
    const int current = m_model.CurrentPage();
    if (m_book->GetSelection() != current)
        m_book->ChangeSelection(static_cast<std::size_t>(current));
    // Every page repaints, not only the current one, so hidden pages are already up to date when
    // they are switched to.
    for (CSubscriberDetailsChildDlg* page : m_pages)
        page->ShowModel();
    if (shownChanged)
        Layout();
}

// m_progress is declared before m_model, so it exists by the time the model is handed *m_progress.
// Its window getter yields null while no window runs.
CSubscriberDetailsDlg::CSubscriberDetailsDlg(wxWindow* parent, const GuiHostApi& host)
    : m_parent(parent)
    , m_progress(CreateSsiProgress(host, [this] { return Window(); }))
    , m_model(host, GetGuiAccessLevel(), *m_progress)
{
    // The group-includes editor is parented to the running window.
    m_model.GroupPage().SetGroupIncludesEditor(
        [this](SsiRecord& record, bool editMode) { return RunGroupIncludesDialog(Window(), record, editMode); });
}

CSubscriberDetailsDlg::~CSubscriberDetailsDlg() = default;

void CSubscriberDetailsDlg::SetEditMode(bool editMode)
{
    m_model.SetEditMode(editMode);
}

wxWindow* CSubscriberDetailsDlg::Window() const
{
    return m_window;
}

int CSubscriberDetailsDlg::RunModal(std::uint32_t ssi, std::uint32_t mode, std::uint32_t ownSsi)
{
    // A second call while the dialog is open returns cancel at once and changes nothing.
    if (m_window != nullptr)
        return wxID_CANCEL;
    CSubscriberDetailsWindow window(m_parent, m_model);
    m_window = &window;
    // Mode 1 opens the model as AddCopy; every other value opens it as Change.
    m_model.Open(ssi, mode == 1 ? SsiPageMode::AddCopy : SsiPageMode::Change, ownSsi);
    window.ShowModel();
    // Once more when it is on the screen: the page's focus goes where it asks.
    window.CallAfter([&window] { window.ShowModel(); });
    // The window lives on this stack frame, so m_window is cleared below before it is destroyed.
    const int result = RunParentModal(window, m_parent);
    m_model.Close();
    m_window = nullptr;
    // Any code other than wxID_OK, for example one from closing the window, is reported as
    // wxID_CANCEL.
    return result == wxID_OK ? wxID_OK : wxID_CANCEL;
}

void CSubscriberDetailsDlg::Show()
{
    // With no open window, notices only update the model.
    if (m_window != nullptr)
        m_window->ShowModel();
}

void CSubscriberDetailsDlg::OnSsiChanged(std::uint32_t ssi)
{
    m_model.OnSsiChanged(ssi);
    Show();
}

void CSubscriberDetailsDlg::OnSsiRemoved(std::uint32_t ssi)
{
    m_model.OnSsiRemoved(ssi);
    Show();
}

void CSubscriberDetailsDlg::OnCurrentSsiChanged()
{
    m_model.OnCurrentSsiChanged();
    Show();
}

namespace {

// The SSI page of the register browser reaches the dialog through this.
class CSsiDetailsDialogOnToolkit final : public ISsiDetailsDialog {
public:
    // Host() supplies the host API that the wrapped dialog passes to its model.
    explicit CSsiDetailsDialogOnToolkit(wxWindow* owner)
        : m_dialog(owner, Host())
    {
    }
    int RunModal(std::uint32_t ssi, RecordDialogMode mode, std::uint32_t ownSsi) override
    {
        // The RecordDialogMode value is passed through as the numeric mode, so its numbering must
        // match RunModal's: 0 for change and 1 for add/copy.
        const int code = m_dialog.RunModal(ssi, static_cast<std::uint32_t>(mode), ownSsi);
        return code == wxID_OK ? kDialogOk : kDialogCancel;
    }
    void SetEditMode(bool editable) override { m_dialog.SetEditMode(editable); }
    void OnSsiChanged(std::uint32_t ssi) override { m_dialog.OnSsiChanged(ssi); }
    void OnSsiRemoved(std::uint32_t ssi) override { m_dialog.OnSsiRemoved(ssi); }
    void OnCurrentSsiChanged() override { m_dialog.OnCurrentSsiChanged(); }

private:
    CSubscriberDetailsDlg m_dialog;
};

} // namespace

std::unique_ptr<ISsiDetailsDialog> MakeSsiDetailsDialog(wxWindow* owner)
{
    return std::make_unique<CSsiDetailsDialogOnToolkit>(owner);
}
