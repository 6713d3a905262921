#pragma once
// The options windows of the order types whose windows live in a higher window library (the
// channels'): that library installs an opener for each of its order types, and the import
// controller window's options button calls it. This library cannot link upward to open them.
#include <functional>

class CImportOrdersDlg;
class CImportTypeRecord;
class CWnd;

// Opens the options window of the record (one of the controller's table) as a child of `parent`.
using TypeOptionsOpener =
    std::function<void(CWnd* parent, const CImportOrdersDlg& controller, const CImportTypeRecord& record)>;

// Installed for the whole process; an empty opener uninstalls.
void SetTypeOptionsOpener(int orderType, TypeOptionsOpener opener);
// False when no opener is installed for the record's order type.
bool OpenTypeOptions(CWnd* parent, const CImportOrdersDlg& controller, const CImportTypeRecord& record);
