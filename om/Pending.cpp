// Terminal and Config.txt steps not built yet. Each does no work.
#include "api/Subsystems.h"

void ConfigLoadFile() {}
void ConfigClearSaveRequest() {}
void ConfigSaveIfRequested() {}
