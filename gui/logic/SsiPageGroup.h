// The type page of a group SSI: its TSI, group text, whether its group
// includes are active (edited in the group includes dialog on a copy of the
// record), and whether air-interface encryption is disabled for it.
#pragma once

#include <functional>

#include "gui/logic/SsiPageModel.h"

// Runs the group includes dialog on the record (read-only without edit
// mode); true when the operator confirmed it with OK.
using GroupIncludesEditor = std::function<bool(SsiRecord& record, bool editMode)>;

class CSsiGroupPage : public CSsiPageModel {
public:
    CSsiGroupPage(const GuiHostApi& host, std::uint32_t accessLevel);

    void SetGroupIncludesEditor(GroupIncludesEditor editor) { m_editor = std::move(editor); }

    void StoreControls() override;
    bool Validate(std::string& message) override;
    void SetEditable() override;
    void FillControls() override;
    void ApplyAccessLevel() override;
    // Setup: the group includes dialog.
    std::string OnButtonClicked(int id) override;

protected:
    void OnClickRouted(int id) override;
    void RefreshSecurityTexts() override;

private:
    void SetPageEditable(bool editable);
    void ShowGroupIncludes();

    GroupIncludesEditor m_editor;
};
