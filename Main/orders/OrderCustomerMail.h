#pragma once
// The customer page's e-mail: one chosen template to the order's customer through the installed
// mail service, the memo saved first when the user wants it and the template writes into the memo.
#include "Platform/Afx/String.h"

#include <functional>

class CWendleOrdersDlg;

class COrderCustomerMail {
public:
    static constexpr const char* kMemoQuestion = "You have made changes to the Memo details.\nDo you want "
                                                 "save these changes before sending the email?";

    // saveMemo runs after Yes to the memo question (asked only when memoChanged and the template
    // notes the memo) and says whether the memo was saved; reloadMemo then gets that answer, so
    // the memo page reads the memo again, with the mail's note, in full or as a refresh. The run
    // log is silent meanwhile. False when no mail service is installed.
    static bool Send(CWendleOrdersDlg& window, long orderSeq, int templateIndex, bool memoChanged,
                     const std::function<bool()>& saveMemo,
                     const std::function<void(bool saved)>& reloadMemo);
};
