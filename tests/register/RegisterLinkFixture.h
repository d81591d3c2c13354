// The link fixture with the register emptied and the command queue drained
// before and after each test, for tests that walk register traffic over the
// link with the gateway simulator.
#pragma once

#include "tests/link/LinkTestSupport.h"

#include "register/RegisterDownload.h"
#include "root/Library.h"

class CRegisterLinkFixture : public LinkFixture {
protected:
    void SetUp() override
    {
        g_library.reg.Reset();
        DrainCommands();
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        LoadConfiguration();
    }
    void TearDown() override
    {
        LinkFixture::TearDown();
        g_library.reg.Reset();
        DrainCommands();
    }
    static void DrainCommands()
    {
        CBoundedString<128> line;
        while (g_library.reg.TakeCommandLine(line)) { }
    }
};
