#pragma once
// The printers CUPS knows, for desktops that have no printer list of their own.
#include "Platform/Afx/String.h"

#include <vector>

// Every destination `lpstat -e` names, the system's default (`lpstat -d`) first. Empty when CUPS's
// client programs are missing, fail or take longer than a few seconds.
std::vector<CString> CupsPrinters();
