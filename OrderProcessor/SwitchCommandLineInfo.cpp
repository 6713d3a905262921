/*
 * Builds the map from switch name to value in one pass over the arguments, which carries only the
 * last switch and whether it still waits for a value.
 */
#include "OrderProcessor/SwitchCommandLineInfo.h"

void CSwitchCommandLineInfo::ParseParam(const CString& param, bool isFlag, bool /*isLast*/) {
    if (isFlag) {
        // Stored before a value is seen, so a switch at the end, or one followed by another
        // switch, keeps TRUE.
        m_Switches[param.str()] = "TRUE";
        m_strLastSwitch = param;
        m_bWaiting = true;
    } else if (m_bWaiting) {
        m_Switches[m_strLastSwitch.str()] = param;
        m_bWaiting = false;
    }
}

void CSwitchCommandLineInfo::ParseArguments(const std::vector<CString>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const CString& argument = arguments[i];
        // An empty argument can be a value, but "-5" is taken as a switch named 5.
        const bool isFlag = !argument.IsEmpty() && (argument[0] == '-' || argument[0] == '/');
        ParseParam(isFlag ? argument.Mid(1) : argument, isFlag, i + 1 == arguments.size());
    }
}

bool CSwitchCommandLineInfo::GetSwitch(const CString& name, CString& value) const {
    const auto found = m_Switches.find(name.str());
    if (found == m_Switches.end())
        return false;
    value = found->second;
    return true;
}
