/*
 * Splits the arguments into switches and strays in one pass: ParseArguments classifies and strips
 * each argument, ParseParam files it, and the getters read the result. m_bWaiting carries state
 * from one call to the next, so arguments must arrive in order.
 */
#include "Platform/Win/SwitchCommandLineInfo.h"

void CSwitchCommandLineInfo::ParseParam(const CString& param, bool isFlag, bool /*isLast*/) {
    if (isFlag) {
        m_Switches[param.str()] = "TRUE";
        // A repeated switch starts afresh: "-X a -X" leaves X at "TRUE" with HasValue false again.
        m_Valued.erase(param.str());
        m_strLastSwitch = param;
        m_bWaiting = true;
    } else if (m_bWaiting) {
        m_Switches[m_strLastSwitch.str()] = param;
        m_Valued.insert(m_strLastSwitch.str());
        m_bWaiting = false;
    } else {
        m_StrayArguments.push_back(param);
    }
}

void CSwitchCommandLineInfo::ParseArguments(const std::vector<CString>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const CString& argument = arguments[i];
        // The empty test guards argument[0]. A value such as "-5" counts as a switch named "5".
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

std::vector<CString> CSwitchCommandLineInfo::GetSwitchNames() const {
    std::vector<CString> names;
    for (const auto& entry : m_Switches)
        names.emplace_back(entry.first.c_str());
    return names;
}
