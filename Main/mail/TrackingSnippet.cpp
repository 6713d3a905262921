/*
 * Builds the snippet as one string with CR LF line ends, putting the two settings into its script
 * as escaped text. In the browser, the script asks the server whether the order's page exists,
 * then opens that page or the failure page, both from the same folder.
 */
#include "Main/mail/TrackingSnippet.h"

#include "Common/Helpers/FileHelpers.h"
#include "Main/mail/TrackOptions.h"

namespace {
// The text inside a script's double-quoted string: a quote or backslash of a setting cannot end
// the string, nor "</" the script.
CString ScriptString(const CString& text) {
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        // The added backslash makes the script read the next character literally: a\b is written
        // as a\\b.
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '<')
            out += "\\x3C";
        else
            out += c;
    }
    return out;
}
} // namespace

CString BuildTrackingSnippet(const CString& website, const CString& failurePage) {
    // The separator is added before the escaping, because it may itself be a backslash, which
    // would otherwise escape the character after it.
    const CString base = ScriptString(CTrackOptions::RemotePrefix(website));
    const CString failureName = ScriptString(GetFileNameFromPath(failurePage));
    CString text;
    text += "<script type=\"text/javascript\">\r\n";
    text += "function ZV_Track()\r\n{\r\n";
    text += "  var req = false;\r\n";
    text += "  if (window.XMLHttpRequest) {\r\n    try { req = new XMLHttpRequest(); } catch (e) { req = "
            "false; }\r\n  }\r\n";
    text += "  if (!req && window.ActiveXObject) {\r\n";
    text += "    try { req = new ActiveXObject(\"Msxml2.XMLHTTP\"); } catch (e) {\r\n";
    text += "      try { req = new ActiveXObject(\"Microsoft.XMLHTTP\"); } catch (e) { req = false; }\r\n    "
            "}\r\n  }\r\n";
    text += "  if (!req) {\r\n    alert(\"Please update your browser to a newer version\");\r\n    return "
            "false;\r\n  }\r\n";
    // The number is read at the click. The name around it must stay the one UploadOrderPage gives
    // its pages.
    text +=
        "  var url = \"" + base + "_ZV_\" + document.getElementById(\"ZV_OrdNum\").value + \".html\";\r\n";
    // HEAD fetches the status without the page itself; the answer arrives later, in the handler
    // set below.
    text += "  req.open(\"HEAD\", url, true);\r\n";
    text += "  req.onreadystatechange = function() {\r\n";
    text += "    if (req.readyState == 4) {\r\n";
    text += "      if (req.status != 200)\r\n        url = \"" + base + failureName + "\";\r\n";
    text += "      var win = window.open(url, \"\", "
            "\"width=600,height=400,toolbar=yes,menubar=no,scrollbars=yes\");\r\n";
    // The doubled backslash leaves \n for the script to interpret; a real line break would split
    // its string.
    text += "      if (!win)\r\n        alert(\"A popup blocker was detected. Please\\ndisable popup blocker "
            "to open window.\");\r\n";
    text += "    }\r\n  };\r\n";
    text += "  req.send(null);\r\n";
    text += "  return false;\r\n}\r\n";
    text += "</script>\r\n";
    text += "<p>Enter your order number:<br>\r\n";
    text += "<input type=\"text\" id=\"ZV_OrdNum\" name=\"text\" size=\"20\"><br>\r\n";
    text += "<input type=\"button\" value=\" Track\" onclick=\"ZV_Track()\"></p>\r\n";
    return text;
}
