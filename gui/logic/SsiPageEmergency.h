// The type page of an emergency SSI: the fields of every SSI and the number
// its calls are transferred to.
#pragma once

#include "gui/logic/SsiPageModel.h"

class CSsiEmergencyPage : public CSsiPageModel {
public:
    CSsiEmergencyPage(const GuiHostApi& host, std::uint32_t accessLevel);

    void StoreControls() override;
    bool Validate(std::string& message) override;
    void SetEditable() override;
    void FillControls() override;
    void ApplyAccessLevel() override;

private:
    void SetPageEditable(bool editable);
};
