/*
 * An application page with the TSI and register-change controls turned off.
 */
#include "gui/logic/SsiPageDialIn.h"

CSsiDialInPage::CSsiDialInPage(const GuiHostApi& host, std::uint32_t accessLevel)
    : CSsiApplicationPage(host, accessLevel, false)
{
}
