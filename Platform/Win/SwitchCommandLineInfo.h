#pragma once
// A program's command line of switches: "-X" or "/X", each optionally followed by its value as the
// next argument. A bare switch reads "TRUE", a later switch replaces an earlier one of the same
// name, and an argument that follows no switch is set aside (GetStrayArguments). Names are kept
// exactly as typed; each program says which names mean anything to it.
#include "Platform/Afx/String.h"

#include <map>
#include <set>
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
    // Whether the switch was followed by a value of its own (a bare one reads "TRUE").
    bool HasValue(const CString& name) const { return m_Valued.count(name.str()) != 0; }
    // The names of the switches given, in name order.
    std::vector<CString> GetSwitchNames() const;
    // The arguments that followed no switch, or a switch that already had its value.
    const std::vector<CString>& GetStrayArguments() const { return m_StrayArguments; }

private:
    std::map<std::string, CString> m_Switches;
    std::set<std::string> m_Valued;
    std::vector<CString> m_StrayArguments;
    // The switch still waiting for its value; empty when none is.
    CString m_strLastSwitch;
    bool m_bWaiting = false;
};
