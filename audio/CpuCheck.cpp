#include "api/Subsystems.h"
#include "platform/System.h"

bool CheckCpuFeatures() { return PlatformCpuHasMmxSseSse2(); }
