#pragma once
// Whether a window may wait for a person. It may not in a silent run (g_Log.Silent), when the
// environment variable VQ_NO_DISPLAY is set to anything but "0", or on the offscreen platform
// (nobody could answer) unless a test has asked for windows there.
bool IsDisplayWanted();
// Tests drive windows on the offscreen platform; returns the previous request.
bool RequestOffscreenDisplay(bool request);

#include "Platform/Afx/String.h"

// What a window would have shown during a run without a display: a run list line, or a line of
// the program log when no list is attached.
void WriteUnattendedLine(const CString& text);
