// The type page of an application SSI: its PIN (barred, disabled or a code),
// TSI, call transfer and whether it may change the register. The PIN code
// shows only in its own masked field.
#pragma once

#include "gui/logic/SsiPageModel.h"

class CSsiApplicationPage : public CSsiPageModel {
public:
    CSsiApplicationPage(const GuiHostApi& host, std::uint32_t accessLevel);

    void StoreControls() override;
    bool Validate(std::string& message) override;
    void SetEditable() override;
    void FillControls() override;
    void ApplyAccessLevel() override;

protected:
    // The dial-in page: the same without TSI and register changes.
    CSsiApplicationPage(const GuiHostApi& host, std::uint32_t accessLevel, bool withTsiAndRegisterChanges);
    void OnClickRouted(int id) override;

private:
    bool PinCodeChosen() const;
    void SetPageEditable(bool editable);

    const bool m_withTsi;
};
