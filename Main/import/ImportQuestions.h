#pragma once
// A yes/no assistant question of an import, put to whoever can answer it: the import window, or
// the scheduler's window for the run it imports.
#include "Platform/Afx/String.h"

class CImportQuestions {
public:
    virtual ~CImportQuestions() = default;
    // The answer comes in as the one offered and goes out as given (left as it was when the
    // question is switched off or nobody can be asked).
    virtual void AskAssistantQuestion(const CString& message, bool& answer) = 0;
};
