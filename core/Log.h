// LogLine: the library's single log sink. It discards every line; tests may
// watch the lines through an observer. Never hand it a PIN, a challenge or a
// command line.
#pragma once

#include "textlib/BoundedString.h"

void LogLine(CBoundedString<128> line);

using LogObserver = void (*)(void* context, const CBoundedString<128>& line);
void SetLogObserver(LogObserver observer, void* context);
