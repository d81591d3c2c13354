// The two dialogs the SSI details dialog opens but does not own: the
// progress dialog that sends its changes, and the group includes dialog of
// the group page.
#pragma once

#include <functional>
#include <memory>

#include "gui/host/GuiHostApi.h"
#include "gui/logic/SsiDetailsModel.h"
#include "korvalden/KorvaldenApi.h"

class wxWindow;

// The progress dialog, shown over the window that parent gives when it runs;
// its lines go to the host's command path.
std::unique_ptr<ISsiProgress> CreateSsiProgress(const GuiHostApi& host, std::function<wxWindow*()> parent);
// The group includes dialog on the record (read-only without edit mode);
// true when the operator confirmed it with OK.
bool RunGroupIncludesDialog(wxWindow* parent, SsiRecord& record, bool editMode);
