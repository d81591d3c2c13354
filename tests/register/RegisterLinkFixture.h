// The link fixture with the register emptied and the command queue drained
// before and after each test, for tests that walk register traffic over the
// link with the gateway simulator.
#pragma once

#include "tests/link/LinkTestSupport.h"

#include "api/Subsystems.h"
#include "api/register/RegisterDownload.h"

class CRegisterLinkFixture : public LinkFixture {
protected:
    void SetUp() override
    {
        RegisterReset();
        DrainCommands();
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        LoadConfiguration();
    }
    void TearDown() override
    {
        LinkFixture::TearDown();
        RegisterReset();
        DrainCommands();
    }
    static void DrainCommands()
    {
        CBoundedString<128> line;
        while (RegisterTakeOmCommand(line)) { }
    }
};
