#pragma once
// The windows that e-mailing customers asks through: the address and confirmation window and the
// program chooser for editing a message or subject.
#include "Main/mail/EmailCustomers.h"

class COrderMailWindows : public COrderMailPrompts {
public:
    bool EnterName(OrderMailPrompt& prompt) override;
    bool EditFile(const CString& path, const CString& programName, const CString& question) override;
};

// Installs the windows, and the results window shown after a run, for the process; the main
// program calls it at start.
void InstallOrderMailWindows();
