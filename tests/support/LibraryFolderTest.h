// A fixture for tests of the library's exports: each test runs in a fresh
// working folder of its own, as an application's, and the library is shut
// down after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "korvalden/KorvaldenApi.h"
#include "tests/support/WorkingFolder.h"

class CLibraryFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        ASSERT_TRUE(workingFolder.Enter("korvalden-" + suite));
    }
    void TearDown() override
    {
        KorvaldenApiShutdown();
        EXPECT_TRUE(workingFolder.Leave());
    }
    CWorkingFolder workingFolder;
};
