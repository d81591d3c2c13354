/*
 * Creates the configuration window as a plain dialog base with its id and title.
 */
#include "gui/wx/GuiDlgBase.h"
#include "gui/wx/GuiIds.h"

CGuiDlgBase* CreateConfigurationWindow()
{
    return new CGuiDlgBase(kConfigurationWindowId, "Configuration");
}
