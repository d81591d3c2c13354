// An IPv4 address edit of four fields of 0 to 255. An empty field counts as 0;
// a control whose four fields are all empty is blank. Each change of a field
// sends a wxEVT_IPADDRESS_FIELDCHANGED command event with the control's id.
#pragma once

#include <wx/panel.h>

#include <array>
#include <cstdint>
#include <optional>

class wxTextCtrl;

wxDECLARE_EVENT(wxEVT_IPADDRESS_FIELDCHANGED, wxCommandEvent);

class CIpAddressCtrl : public wxPanel {
public:
    static constexpr std::size_t kFieldCount = 4;

    CIpAddressCtrl(wxWindow* parent, wxWindowID id);

    // First octet in the most significant byte.
    void SetAddress(std::uint32_t address);
    void ClearAddress();
    bool IsBlank() const;
    // None while blank.
    std::optional<std::uint32_t> GetAddress() const;
    wxTextCtrl* Field(std::size_t index) const { return m_fields.at(index); }
    // Its width in the design face's dialog units (grown with the font),
    // but never less than its four fields need to show "255" each.
    void SetDesignWidth(int units);

private:
    void OnFieldText(std::size_t index);

    std::array<wxTextCtrl*, kFieldCount> m_fields {};
    bool m_setting = false;
};
