#pragma once
#include "Platform/Ui/Wnd.h"

class CButton : public CWnd {
public:
    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    int GetCheck() const;
    void SetCheck(int check);
    // As if the user clicked it: the button changes and its parent is told.
    void Click();
};
