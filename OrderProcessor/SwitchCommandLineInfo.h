#pragma once
// The order processor's command line: "-X" or "/X", each optionally followed by its value as the
// next argument. A bare switch reads "TRUE", a later switch replaces an earlier one of the same
// name, and an argument that follows no switch is dropped. Names are kept exactly as typed; only
// the one-letter upper-case names mean anything to the program.
#include "Platform/Afx/String.h"

#include <map>
#include <string>
#include <vector>

class CSwitchCommandLineInfo {
public:
    // One argument, in order. A flag began with "-" or "/" and comes without it.
    void ParseParam(const CString& param, bool isFlag, bool isLast);
    // The arguments after the program's name, as the C run time split them.
    void ParseArguments(const std::vector<CString>& arguments);

    bool GetSwitch(const CString& name, CString& value) const;
    bool HasSwitch(const CString& name) const { return m_Switches.count(name.str()) != 0; }

private:
    std::map<std::string, CString> m_Switches;
    // The switch still waiting for its value; empty when none is.
    CString m_strLastSwitch;
    bool m_bWaiting = false;
};
