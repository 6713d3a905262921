#pragma once
// The templates of the mail windows that this system builds. Their classes register
// them on first use, so a program needs no template file for them.
#include "Main/Ui/mail/MailDialogIds.h"
#include "Platform/Afx/WinTypes.h"
#include "Platform/Ui/DialogTemplate.h"

#include <vector>

// Registers the templates (once) and gives the id back, for a window's constructor.
UINT MailDialogTemplate(UINT id);
// Every template of the set, read afresh (for checks over all of them).
std::vector<DialogTemplate> ParseMailDialogTemplates();
