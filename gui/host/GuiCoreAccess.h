// The windows' way into the core: the table of core calls the plugin gets.
// A member of the library object, handed the register, the state and the
// configuration; its calls are the C face's (face/GuiCoreAccess.cpp), since
// two of them are exports.
#pragma once

#include "gui/host/GuiHostApi.h"

class CApiConfig;
class CApiState;
class CLibraryRegister;

class CGuiCoreAccess {
public:
    // The one instance is the library's; the table's calls reach what it is
    // handed here from the load on.
    CGuiCoreAccess(CLibraryRegister& reg, CApiState& state, CApiConfig& config);
    CGuiCoreAccess(const CGuiCoreAccess&) = delete;
    CGuiCoreAccess& operator=(const CGuiCoreAccess&) = delete;

    // The same table for the life of the process.
    const GuiHostApi& Table() const;

    CLibraryRegister& reg;
    CApiState& state;
    CApiConfig& config;
};
