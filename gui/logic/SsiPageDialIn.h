// The type page of a dial-in SSI: the application page without TSI and
// register changes.
#pragma once

#include "gui/logic/SsiPageApplication.h"

class CSsiDialInPage : public CSsiApplicationPage {
public:
    CSsiDialInPage(const GuiHostApi& host, std::uint32_t accessLevel);
};
