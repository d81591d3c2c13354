// The type page of a mobile SSI: beside the fields of every SSI its IP
// address, TSI, TEI and SIM identity, call transfer and security settings,
// and two buttons that clear or renew its security set at once.
#pragma once

#include "gui/logic/CommandBuilders.h"
#include "gui/logic/SsiPageModel.h"

// The network mask of a prefix length; a length of 0 (no node data yet)
// gives 0.0.0.0, one above 32 counts as 32.
std::uint32_t NetworkMask(std::uint32_t prefixBits);
// "20%02u-%02u-%02u %u:%02u:%02u" of a packed date and time.
std::string SecuritySetText(std::uint32_t packed);

class CSsiMobilePage : public CSsiPageModel {
public:
    CSsiMobilePage(const GuiHostApi& host, std::uint32_t accessLevel);

    void StoreControls() override;
    bool Validate(std::string& message) override;
    void SetEditable() override;
    void FillControls() override;
    void ApplyAccessLevel() override;
    std::string OnButtonClicked(int id) override;

protected:
    void OnClickRouted(int id) override;
    void RefreshSecurityTexts() override;

private:
    void OnIpAddressChanged();
    void SetPageEditable(bool editable);

    CCommandBuilders m_commands;
};
