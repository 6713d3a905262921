#pragma once
// Whether a window may wait for a person. It may not in an unattended run (as the unattended sink
// answers for the calling thread), when the environment variable VQ_NO_DISPLAY is set to anything
// but "0", or on the offscreen platform (nobody could answer) unless a test has asked for windows
// there. What a window would have shown then goes to WriteUnattendedLine.
#include "Platform/Win/UnattendedSink.h"

bool IsDisplayWanted();
// Before Qt starts: whether a window program can open its window at all (an X or Wayland display,
// or a platform the caller chose, such as offscreen).
bool HasDisplayForWindows();
// Tests drive windows on the offscreen platform; returns the previous request.
bool RequestOffscreenDisplay(bool request);
