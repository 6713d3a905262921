#pragma once
// Dialog data exchange: DoDataExchange lists the DDX_ and DDV_ calls once, and UpdateData runs them
// to fill the controls (FALSE) or to read and check them (TRUE). A check that fails tells the user
// through a message box, gives the control the focus and stops the exchange (UpdateData is FALSE).
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"
#include "Platform/Ui/Wnd.h"

class QWidget;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The control with the id; throws when the dialog has none (a template and its class disagree).
    QWidget* PrepareCtrl(int id);
    QWidget* PrepareEditCtrl(int id);
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
// A flag kept as bool: any checked state (the third one included) is true.
void DDX_Check(CDataExchange* pDX, int id, bool& value);
// The radio group that starts with the control: the index of the checked button, -1 for none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBString(CDataExchange* pDX, int id, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
void DDX_LBString(CDataExchange* pDX, int id, CString& value);
void DDX_DateTimeCtrl(CDataExchange* pDX, int id, CTime& value);
void DDX_DateTimeCtrl(CDataExchange* pDX, int id, COleDateTime& value);
// Attaches the member control to the dialog's control once.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

// Applies to the control of the DDX_ call just before. Counts bytes, as the stored text does.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minValue, long maxValue);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minValue, double maxValue);
