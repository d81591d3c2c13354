// The terminal's and Config.txt's steps of start-up, shut-down and the
// low-priority task.
#include "api/Subsystems.h"
#include "om/OmTerminal.h"

void OmTerminalOpen()
{
    TheOmTerminal().Open();
}
void OmTerminalClose()
{
    TheOmTerminal().Close();
}
void OmTerminalPoll()
{
    TheOmTerminal().Poll();
}
