#pragma once
// The remembered answer of the program chooser for one use ("LogViewer", "EmailEditor", ...):
// which program opens its files, whether the desktop's default program does instead, and whether
// to ask at all. The window that asks is CSelectProgramDlg (Common/Ui).
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

class CProgramChoice {
public:
    enum How { kDefaultProgram = 0, kOtherProgram = 1 };
    enum class Outcome { Ran, ProgramNotStarted, NoProgramForFile };

    // Reads the choice of the use: "\Programs To Run" under Utilities, and the don't-ask text
    // among the application's assistant messages.
    CProgramChoice(const CString& use, const CString& defaultProgram, const CString& appName);

    // "Select a program to run to open files [<use>]": stored like an assistant message, so the
    // manage-messages window lists it.
    static CString DontAskText(const CString& use);

    // Writes the program and how.
    void Save() const;
    // Writes the don't-ask text, switched off when the user asked not to be asked again.
    void SaveDontAsk() const;

    // Opens the file with the chosen program (the file as its one argument) or, with how 0 or no
    // program, with the desktop's default (xdg-open, in the program folder), and waits until the
    // program ends (at most 1800 seconds), repainting the owner meanwhile. A program that cannot
    // be started is reported.
    Outcome Run(const CString& file, HWND owner) const;

    CString m_strUse;
    CString m_strAppName;
    CString m_strProgram;
    int m_nHow = kOtherProgram;
    bool m_bDontAsk = false;
};
