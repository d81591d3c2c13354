// The subscriber register as the SDS reports read it.
#pragma once

#include "sds/SdsService.h"

class CApiState;
class CLibraryRegister;

class CLibrarySdsSubscribers final : public ISdsSubscribers {
public:
    CLibrarySdsSubscribers(CApiState& state, CLibraryRegister& reg)
        : m_state(state)
        , m_register(reg)
    {
    }

    // False while the register is not downloaded: it holds nothing then.
    bool IsIndividual(const TetraAddress& tsi) override;

private:
    CApiState& m_state;
    CLibraryRegister& m_register;
};
