// The configuration window's store: the core's two local configuration
// calls of the host table, in the windows' own form.
#pragma once

#include "gui/host/GuiHostApi.h"
#include "gui/logic/LocalConfiguration.h"

LocalConfiguration FromHostForm(const GuiLocalConfiguration& from);
GuiLocalConfiguration ToHostForm(const LocalConfiguration& from);

class CHostLocalConfiguration : public ILocalConfiguration {
public:
    explicit CHostLocalConfiguration(const GuiHostApi& host)
        : m_host(host)
    {
    }
    bool GetLocalConfiguration(LocalConfiguration& values) override;
    bool SetLocalConfiguration(const LocalConfiguration& values) override;

private:
    const GuiHostApi& m_host;
};
