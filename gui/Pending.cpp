// Window steps not built yet. Each does no work.
#include "api/Subsystems.h"

void GuiThreadStart() {}
void GuiThreadStop() {}
void GuiPostOpenSubscriberWindowIfRequested() {}
void GuiPostOpenConfigWindow() {}
