#include "gui/wx/GuiDlgBase.h"
#include "gui/wx/GuiIds.h"

CGuiDlgBase* CreateSubscriberWindow()
{
    return new CGuiDlgBase(kSubscriberWindowId, "Subscriber Register");
}
