// The configuration window's store: the core's configuration, reached
// through the host table.
#pragma once

#include "gui/logic/LocalConfiguration.h"

class CHostLocalConfiguration : public ILocalConfiguration {
public:
    bool GetLocalConfiguration(LocalConfiguration& values) override;
    bool SetLocalConfiguration(const LocalConfiguration& values) override;
};
