#pragma once
// Where a window turns when nobody may answer it. The run log lives above the window layer, so it
// installs itself here at start: it knows whether the calling thread's run is unattended, and where
// a line that a box would have shown goes instead. Without one, no run is unattended and the lines
// go to standard error.
#include "Platform/Afx/String.h"

class CUnattendedSink {
public:
    virtual ~CUnattendedSink() = default;
    virtual bool IsUnattended() const = 0;
    virtual void WriteLine(const CString& text) = 0;
};

// Installs the sink (nullptr removes it) and returns the previous one.
CUnattendedSink* SetUnattendedSink(CUnattendedSink* sink);
bool IsUnattendedRun();
void WriteUnattendedLine(const CString& text);
