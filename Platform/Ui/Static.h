#pragma once
// A label: its text is the window text.
#include "Platform/Ui/Wnd.h"

class CStatic : public CWnd {};
