#pragma once
// The help pages of the program folder show in a text browser that fills a template's browser
// frame, so the frame's anchoring sizes the page too.
#include "Platform/Afx/String.h"

class CWnd;
class QTextBrowser;

// The browser inside the frame control; nullptr when the frame has no window. Links to other
// local pages open in the browser, any other address with the desktop's opener.
QTextBrowser* CreateHelpBrowser(CWnd* frame);
// Shows a page given by its path; a folder or a missing page leaves the browser empty.
void ShowHelpPage(QTextBrowser* browser, const CString& path);
