/*
 * Turns the switches of a batch start into run options, checking the site, dates and order lists
 * before storing them. ReadSwitches drives it: each of those values goes through its own check,
 * and a failing one leaves its field alone and adds a line through Refuse. Reading goes on after a
 * refusal, so one start reports its bad switches together. Values accepted before or after a
 * refusal are stored all the same, so the caller has to look at the result before using the
 * options.
 */
#include "OrderProcessor/OrderRunOptions.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Sites/Sites.h"
#include "Platform/Afx/CRuntime.h"

#include <filesystem>

namespace {

// A plain range test, so a negative char from non-ASCII text is simply no digit; std::isdigit is
// undefined for such a value.
bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// The value is echoed in the line, so nothing secret may be passed here; ReadSwitches stores the
// values of -U and -P without calling it.
void Refuse(CStringArray& refusals, const char* name, const CString& value, const char* reason) {
    CString line;
    line.Format("Refused the switch -%s \"%s\": %s; nothing was run", name, value.GetString(), reason);
    refusals.Add(line);
}

} // namespace

bool COrderRunOptions::IsOrderIdList(const CString& text) {
    // Digits with single commas between them: no sign, no blank, no empty item.
    bool itemStarted = false;
    // itemStarted says whether the current item has a digit yet. "12,,3" fails at the second
    // comma, "-1" at its sign, and "12," gets through the loop but fails the last test because no
    // digit follows the comma.
    for (int i = 0; i < text.GetLength(); ++i) {
        if (IsDigit(text[i]))
            itemStarted = true;
        else if (text[i] == ',' && itemStarted)
            itemStarted = false;
        else
            return false;
    }
    return text.IsEmpty() || itemStarted;
}

bool COrderRunOptions::ReadOrderIdFile(const CString& name, CString& ids) {
    // A name of the program folder only: a value starting with "/" would be read as a switch, and
    // the switch reads nothing elsewhere.
    if (name.IsEmpty() || name.Find('/') >= 0 || name.Find('\\') >= 0 || name == "." || name == "..")
        return false;
    const CString path = GetProgramPath(name);
    // With an error_code the test gives false for a path that can't be examined, where the other
    // overload would throw.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path.GetString(), error))
        return false;
    ids = ReadFileText(path);
    // The list as one line; a final line break is allowed.
    ids.TrimRight("\r\n");
    // Only trailing line breaks were trimmed: "1,2" plus a line break passes, while a break
    // between items fails as neither digit nor comma.
    return IsOrderIdList(ids);
}

bool COrderRunOptions::IsOrderDatePrefix(const CString& text) {
    // A 0 stands for any digit and the other characters for themselves. The size counts the
    // closing zero, so at most 16 characters pass: "2024/0" fits as a prefix, "2024-" fails at its
    // fifth character.
    static constexpr char kForm[] = "0000/00/00 00:00";
    if (text.GetLength() > static_cast<int>(sizeof(kForm)) - 1)
        return false;
    for (int i = 0; i < text.GetLength(); ++i)
        if (kForm[i] == '0' ? !IsDigit(text[i]) : text[i] != kForm[i])
            return false;
    return true;
}

bool COrderRunOptions::IsExistingSite(const CString& site) {
    // The name is checked before a path is built from it. An empty site is accepted by
    // ReadSwitches itself, without coming here.
    if (!IsSafeSiteName(site))
        return false;
    std::error_code error;
    return std::filesystem::is_directory(GetSiteFolder(site).GetString(), error);
}

bool COrderRunOptions::ReadSwitches(const CSwitchCommandLineInfo& info, CStringArray& refusals) {
    // The caller's array may already hold lines; only those added from here on decide the result.
    const int refusedBefore = refusals.GetSize();
    m_bDeliveryRules = m_bOtherRules = true;
    m_bBatch = info.HasSwitch("B");
    if (!m_bBatch)
        return true;

    CString value;
    if (info.GetSwitch("S", value)) {
        if (value.IsEmpty() || IsExistingSite(value))
            m_strSite = value;
        else
            Refuse(refusals, "S", value, "no site of that name");
    }
    if (info.GetSwitch("T", value)) {
        if (IsOrderDatePrefix(value))
            m_strToDate = value;
        else
            Refuse(refusals, "T", value, "not a date of the form YYYY/MM/DD HH:MM or its start");
    }
    if (info.GetSwitch("F", value)) {
        if (IsOrderDatePrefix(value))
            m_strFromDate = value;
        else
            Refuse(refusals, "F", value, "not a date of the form YYYY/MM/DD HH:MM or its start");
    }
    if (info.GetSwitch("O", value)) {
        if (IsOrderIdList(value))
            m_strOrderIds = value;
        else
            Refuse(refusals, "O", value, "not order numbers joined by commas");
    }
    // A list too long for one argument comes in a file; it adds to what "-O" holds.
    if (info.GetSwitch("L", value)) {
        // ReadOrderIdFile fills its argument even when it then rejects the text, so the text is
        // read into a local and joins m_strOrderIds only after passing.
        CString ids;
        if (!ReadOrderIdFile(value, ids))
            Refuse(refusals, "L", value, "not a readable file of order numbers joined by commas");
        else
            AddToCommaList(m_strOrderIds, ids);
    }
    // As the C run time converts: leading digits, else 0.
    if (info.GetSwitch("W", value))
        m_nListHandle = AfxAtol(value);
    if (info.GetSwitch("I", value))
        m_nIndent = static_cast<int>(AfxAtol(value));
    // An absent login switch clears its field, unlike the switches above, which leave the earlier
    // value when absent.
    m_strSqlUser = info.GetSwitch("U", value) ? value : CString();
    m_strSqlPassword = info.GetSwitch("P", value) ? value : CString();
    // In a batch start each kind of mapping has to be asked for: -B without -D and -N turns both
    // off, while interactive mode keeps both on.
    m_bDeliveryRules = info.HasSwitch("D");
    m_bOtherRules = info.HasSwitch("N");
    return refusals.GetSize() == refusedBefore;
}
