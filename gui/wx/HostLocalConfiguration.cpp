#include "gui/wx/HostLocalConfiguration.h"

#include "gui/wx/GuiHostAccess.h"

bool CHostLocalConfiguration::GetLocalConfiguration(LocalConfiguration& values)
{
    return Host().GetLocalConfiguration(&values);
}

bool CHostLocalConfiguration::SetLocalConfiguration(const LocalConfiguration& values)
{
    return Host().SetLocalConfiguration(&values);
}
