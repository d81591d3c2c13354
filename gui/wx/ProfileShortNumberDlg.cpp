/*
 * Builds the "Short Numbering" dialog: an enable box, a prefix edit, and a length edit with a spin
 * button, above a read-only pattern edit that is always drawn from the model. Each typed change
 * goes to the model, which may alter it. The edit is written back only when the model's text
 * differs, and then the pattern and the spin follow. Writes from the model use ChangeValue, while
 * the spin writes with SetValue so the length handler runs. Enabling or disabling re-runs
 * ShowData, which re-derives every control's state.
 */
#include "gui/wx/ProfileShortNumberDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/logic/FieldLook.h"
#include "gui/wx/ColorEdit.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/RecordDialogLook.h"

using namespace short_number_ids;

CProfileShortNumberDlg::CProfileShortNumberDlg(wxWindow* parent, ProfileRecord* record, bool editable)
    : wxDialog(parent, kProfileShortNumberDlgId, "Short Numbering", wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , m_model(*record, editable)
{
    wxStaticText* header = CreateDialogHeader(this, "Short Numbering");
    m_enable = new wxCheckBox(this, kEnable, "Enable user short numbering");
    m_prefix = new CColorEdit(this, kPrefix, CShortNumberModel::kPrefixLength, true);
    m_length = new CColorEdit(this, kLength, CShortNumberModel::kLengthLength, true);
    // 40 unscaled pixels wide, so a short length edit stays wide enough to read beside the spin.
    m_length->SetMinSize(wxSize(40, -1));
    m_spin = new wxSpinButton(this, kSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The spin's range comes from the model's limits.
    m_spin->SetRange(CShortNumberModel::kSpinLowest, CShortNumberModel::kSpinHighest);
    // Read-only is set in ShowData, not here.
    m_pattern = new CColorEdit(this, kPattern, 0);
    const OkCancelRow buttons = CreateOkCancelRow(this);
    wxButton* ok = buttons.ok;
    m_ok = ok;

    m_enable->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBnClickedEnable(); });
    m_prefix->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnEnChangePrefix(); });
    m_length->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnEnChangeLength(); });
    // The spin is the length edit's buddy: its position becomes the text.
    m_spin->Bind(
        wxEVT_SPIN, [this](wxSpinEvent& event) { m_length->SetValue(wxString::Format("%d", event.GetPosition())); });

    // Two columns with gaps of 4 and 8; column 1 grows, so the prefix and pattern edits widen with
    // the dialog.
    auto* fields = new wxFlexGridSizer(2, 4, 8);
    fields->Add(new wxStaticText(this, wxID_ANY, "Prefix:"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(m_prefix, 1, wxEXPAND);
    fields->Add(new wxStaticText(this, wxID_ANY, "Length:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* length = new wxBoxSizer(wxHORIZONTAL);
    length->Add(m_length, 0, wxALIGN_CENTER_VERTICAL);
    length->Add(m_spin, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(length);
    fields->Add(new wxStaticText(this, wxID_ANY, "Short number format:"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(m_pattern, 1, wxEXPAND);
    fields->AddGrowableCol(1);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(header, 0, wxALL, 8);
    outer->Add(m_enable, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    outer->Add(fields, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    outer->Add(buttons.row, 0, wxEXPAND | wxALL, 8);
    SetSizer(outer);
    // Resizable, but a resize moves nothing: every control keeps its place.
    AnchorDialogLayout(this, {});
    ShowData();
    ok->SetDefault();
}

// Editability and the enabled flag act separately. The edits are writable only when editable but
// enabled only when the model is enabled, while the spin needs both. For example, an enabled but
// read-only model gives active read-only edits and a disabled spin.
void CProfileShortNumberDlg::ShowData()
{
    const bool editable = m_model.Editable();
    m_ok->Enable(editable);
    m_enable->Enable(editable);
    m_prefix->SetEditable(editable);
    m_length->SetEditable(editable);
    m_pattern->SetReadOnly(true);
    m_enable->SetValue(m_model.Enabled());
    m_prefix->ChangeValue(wxString::FromUTF8(m_model.PrefixText()));
    m_length->ChangeValue(wxString::FromUTF8(m_model.LengthText()));
    m_prefix->Enable(m_model.Enabled());
    m_length->Enable(m_model.Enabled());
    m_spin->Enable(m_model.Enabled() && editable);
    // A length below kSpinLowest shows as kSpinLowest on the spin; the length edit keeps the
    // model's own text.
    m_spin->SetValue(std::max<int>(CShortNumberModel::kSpinLowest, static_cast<int>(m_model.Length())));
    m_pattern->ChangeValue(wxString::FromUTF8(m_model.Pattern()));
}

// The whole view is redrawn, because enabling changes which controls are enabled.
void CProfileShortNumberDlg::OnBnClickedEnable()
{
    m_model.SetEnabled(m_enable->GetValue());
    ShowData();
}

// The model gets the raw text; the edit is rewritten only when the model's text differs, and the
// pattern is always redrawn.
void CProfileShortNumberDlg::OnEnChangePrefix()
{
    m_model.SetPrefixText(std::string(m_prefix->GetValue().utf8_str()));
    if (m_prefix->GetValue() != wxString::FromUTF8(m_model.PrefixText()))
        m_prefix->ChangeValue(wxString::FromUTF8(m_model.PrefixText()));
    m_pattern->ChangeValue(wxString::FromUTF8(m_model.Pattern()));
}

// The same steps as the prefix, plus the spin, which follows the model's length clamped to
// kSpinLowest.
void CProfileShortNumberDlg::OnEnChangeLength()
{
    m_model.SetLengthText(std::string(m_length->GetValue().utf8_str()));
    if (m_length->GetValue() != wxString::FromUTF8(m_model.LengthText()))
        m_length->ChangeValue(wxString::FromUTF8(m_model.LengthText()));
    m_pattern->ChangeValue(wxString::FromUTF8(m_model.Pattern()));
    m_spin->SetValue(std::max<int>(CShortNumberModel::kSpinLowest, static_cast<int>(m_model.Length())));
}
