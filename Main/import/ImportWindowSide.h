#pragma once
// What the import controller asks of its window when it has one: the controls' values, the type's
// own window, the file and assistant questions, the run list and where a finished import is shown. The window
// class implements it; without one (the scheduler) the controller does no window work at all.
#include "Main/import/ImportQuestions.h"
#include "Platform/Afx/String.h"

class CRunListBox;

class CImportWindowSide : public CImportQuestions {
public:
    virtual ~CImportWindowSide() = default;

    // The controls' values into the controller's members, and back.
    virtual void TakeDialogData() = 0;
    virtual void ShowDialogData() = 0;
    // Opens the own window of the selected type; true when it ended with OK (the record and its
    // row then hold the new values).
    virtual bool EditImportType() = 0;
    // Asks for the file of an import of this order type; false when the user cancelled.
    virtual bool PromptForFile(CString& file, int orderType) = 0;
    // The window's run list, which receives the lines of an import started from the window.
    virtual CRunListBox* GetLogListBox() = 0;
    // A finished import: the record's row shows its count and time (record -1: no row), the
    // summary is shown and the buttons say so.
    virtual void ShowImportResult(int record, long count, const CString& summary) = 0;
    // Whether the window can show a list of products (the out-of-stock question needs one).
    virtual bool CanShowProducts() const = 0;
    virtual void ShowProducts(const CString& filter) = 0;
};
