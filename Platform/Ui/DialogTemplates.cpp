/*
 * Reads dialog templates from .rc-style text and keeps them in a registry by id. A Parser cuts the
 * text into tokens, collecting the #define names on the way, and then builds one DialogTemplate
 * after another from the token list. A fault in the text throws before anything is registered. A
 * parsed set enters the registry whole or not at all, under one lock, and lookups hand out plain
 * pointers that stay valid even after the template is removed.
 */
#include "Platform/Ui/DialogTemplates.h"

#include "Platform/Afx/Exceptions.h"
#include "Platform/Ui/WinUser.h"
#include "Platform/Win/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>

namespace {

// The # operator takes the argument unexpanded, so the key is the text "IDOK" even where IDOK is
// itself a macro, while the second part gives its value.
#define VQ_NAME(name)                                                                                        \
    { #name, static_cast < long>(name) }
// Keys must be upper case, because Value looks a name up here in its upper-case form. A style
// missing from this table stops the parse as an unknown name unless the text defines it.
const std::map<std::string, long> kStandardNames = {
    VQ_NAME(IDOK),
    VQ_NAME(IDCANCEL),
    VQ_NAME(IDABORT),
    VQ_NAME(IDRETRY),
    VQ_NAME(IDIGNORE),
    VQ_NAME(IDYES),
    VQ_NAME(IDNO),
    VQ_NAME(IDHELP),
    VQ_NAME(IDC_STATIC),
    VQ_NAME(WS_OVERLAPPED),
    VQ_NAME(WS_POPUP),
    VQ_NAME(WS_CHILD),
    VQ_NAME(WS_MINIMIZE),
    VQ_NAME(WS_VISIBLE),
    VQ_NAME(WS_DISABLED),
    VQ_NAME(WS_CLIPSIBLINGS),
    VQ_NAME(WS_CLIPCHILDREN),
    VQ_NAME(WS_MAXIMIZE),
    VQ_NAME(WS_CAPTION),
    VQ_NAME(WS_BORDER),
    VQ_NAME(WS_DLGFRAME),
    VQ_NAME(WS_VSCROLL),
    VQ_NAME(WS_HSCROLL),
    VQ_NAME(WS_SYSMENU),
    VQ_NAME(WS_THICKFRAME),
    VQ_NAME(WS_GROUP),
    VQ_NAME(WS_TABSTOP),
    VQ_NAME(WS_MINIMIZEBOX),
    VQ_NAME(WS_MAXIMIZEBOX),
    VQ_NAME(WS_OVERLAPPEDWINDOW),
    VQ_NAME(WS_POPUPWINDOW),
    VQ_NAME(WS_EX_DLGMODALFRAME),
    VQ_NAME(WS_EX_TOPMOST),
    VQ_NAME(WS_EX_TOOLWINDOW),
    VQ_NAME(WS_EX_CLIENTEDGE),
    VQ_NAME(WS_EX_STATICEDGE),
    VQ_NAME(WS_EX_APPWINDOW),
    VQ_NAME(WS_EX_CONTROLPARENT),
    VQ_NAME(DS_ABSALIGN),
    VQ_NAME(DS_SYSMODAL),
    VQ_NAME(DS_SETFONT),
    VQ_NAME(DS_MODALFRAME),
    VQ_NAME(DS_SETFOREGROUND),
    VQ_NAME(DS_3DLOOK),
    VQ_NAME(DS_FIXEDSYS),
    VQ_NAME(DS_NOFAILCREATE),
    VQ_NAME(DS_CONTROL),
    VQ_NAME(DS_CENTER),
    VQ_NAME(DS_CENTERMOUSE),
    VQ_NAME(DS_CONTEXTHELP),
    VQ_NAME(DS_SHELLFONT),
    VQ_NAME(BS_PUSHBUTTON),
    VQ_NAME(BS_DEFPUSHBUTTON),
    VQ_NAME(BS_CHECKBOX),
    VQ_NAME(BS_AUTOCHECKBOX),
    VQ_NAME(BS_RADIOBUTTON),
    VQ_NAME(BS_3STATE),
    VQ_NAME(BS_AUTO3STATE),
    VQ_NAME(BS_GROUPBOX),
    VQ_NAME(BS_USERBUTTON),
    VQ_NAME(BS_AUTORADIOBUTTON),
    VQ_NAME(BS_OWNERDRAW),
    VQ_NAME(BS_LEFTTEXT),
    VQ_NAME(BS_ICON),
    VQ_NAME(BS_BITMAP),
    VQ_NAME(BS_LEFT),
    VQ_NAME(BS_RIGHT),
    VQ_NAME(BS_CENTER),
    VQ_NAME(BS_TOP),
    VQ_NAME(BS_BOTTOM),
    VQ_NAME(BS_VCENTER),
    VQ_NAME(BS_PUSHLIKE),
    VQ_NAME(BS_MULTILINE),
    VQ_NAME(BS_NOTIFY),
    VQ_NAME(BS_FLAT),
    VQ_NAME(ES_LEFT),
    VQ_NAME(ES_CENTER),
    VQ_NAME(ES_RIGHT),
    VQ_NAME(ES_MULTILINE),
    VQ_NAME(ES_UPPERCASE),
    VQ_NAME(ES_LOWERCASE),
    VQ_NAME(ES_PASSWORD),
    VQ_NAME(ES_AUTOVSCROLL),
    VQ_NAME(ES_AUTOHSCROLL),
    VQ_NAME(ES_NOHIDESEL),
    VQ_NAME(ES_OEMCONVERT),
    VQ_NAME(ES_READONLY),
    VQ_NAME(ES_WANTRETURN),
    VQ_NAME(ES_NUMBER),
    VQ_NAME(SS_LEFT),
    VQ_NAME(SS_CENTER),
    VQ_NAME(SS_RIGHT),
    VQ_NAME(SS_ICON),
    VQ_NAME(SS_BLACKRECT),
    VQ_NAME(SS_GRAYRECT),
    VQ_NAME(SS_WHITERECT),
    VQ_NAME(SS_BLACKFRAME),
    VQ_NAME(SS_GRAYFRAME),
    VQ_NAME(SS_WHITEFRAME),
    VQ_NAME(SS_SIMPLE),
    VQ_NAME(SS_LEFTNOWORDWRAP),
    VQ_NAME(SS_OWNERDRAW),
    VQ_NAME(SS_BITMAP),
    VQ_NAME(SS_ETCHEDHORZ),
    VQ_NAME(SS_ETCHEDVERT),
    VQ_NAME(SS_ETCHEDFRAME),
    VQ_NAME(SS_NOPREFIX),
    VQ_NAME(SS_NOTIFY),
    VQ_NAME(SS_CENTERIMAGE),
    VQ_NAME(SS_SUNKEN),
    VQ_NAME(LBS_NOTIFY),
    VQ_NAME(LBS_SORT),
    VQ_NAME(LBS_NOREDRAW),
    VQ_NAME(LBS_MULTIPLESEL),
    VQ_NAME(LBS_OWNERDRAWFIXED),
    VQ_NAME(LBS_OWNERDRAWVARIABLE),
    VQ_NAME(LBS_HASSTRINGS),
    VQ_NAME(LBS_USETABSTOPS),
    VQ_NAME(LBS_NOINTEGRALHEIGHT),
    VQ_NAME(LBS_MULTICOLUMN),
    VQ_NAME(LBS_WANTKEYBOARDINPUT),
    VQ_NAME(LBS_EXTENDEDSEL),
    VQ_NAME(LBS_DISABLENOSCROLL),
    VQ_NAME(LBS_NOSEL),
    VQ_NAME(LBS_STANDARD),
    VQ_NAME(CBS_SIMPLE),
    VQ_NAME(CBS_DROPDOWN),
    VQ_NAME(CBS_DROPDOWNLIST),
    VQ_NAME(CBS_OWNERDRAWFIXED),
    VQ_NAME(CBS_OWNERDRAWVARIABLE),
    VQ_NAME(CBS_AUTOHSCROLL),
    VQ_NAME(CBS_OEMCONVERT),
    VQ_NAME(CBS_SORT),
    VQ_NAME(CBS_HASSTRINGS),
    VQ_NAME(CBS_NOINTEGRALHEIGHT),
    VQ_NAME(CBS_DISABLENOSCROLL),
    VQ_NAME(CBS_UPPERCASE),
    VQ_NAME(CBS_LOWERCASE),
    VQ_NAME(LVS_ICON),
    VQ_NAME(LVS_REPORT),
    VQ_NAME(LVS_SMALLICON),
    VQ_NAME(LVS_LIST),
    VQ_NAME(LVS_SINGLESEL),
    VQ_NAME(LVS_SHOWSELALWAYS),
    VQ_NAME(LVS_SORTASCENDING),
    VQ_NAME(LVS_SORTDESCENDING),
    VQ_NAME(LVS_SHAREIMAGELISTS),
    VQ_NAME(LVS_NOLABELWRAP),
    VQ_NAME(LVS_AUTOARRANGE),
    VQ_NAME(LVS_EDITLABELS),
    VQ_NAME(LVS_OWNERDATA),
    VQ_NAME(LVS_NOSCROLL),
    VQ_NAME(LVS_NOCOLUMNHEADER),
    VQ_NAME(LVS_NOSORTHEADER),
    VQ_NAME(LVS_OWNERDRAWFIXED),
    VQ_NAME(DTS_UPDOWN),
    VQ_NAME(DTS_SHOWNONE),
    VQ_NAME(DTS_SHORTDATEFORMAT),
    VQ_NAME(DTS_LONGDATEFORMAT),
    VQ_NAME(DTS_TIMEFORMAT),
    VQ_NAME(UDS_WRAP),
    VQ_NAME(UDS_SETBUDDYINT),
    VQ_NAME(UDS_ALIGNRIGHT),
    VQ_NAME(UDS_ALIGNLEFT),
    VQ_NAME(UDS_AUTOBUDDY),
    VQ_NAME(UDS_ARROWKEYS),
    VQ_NAME(UDS_HORZ),
    VQ_NAME(UDS_NOTHOUSANDS),
    VQ_NAME(PBS_SMOOTH),
    VQ_NAME(PBS_VERTICAL),
    VQ_NAME(TVS_HASBUTTONS),
    VQ_NAME(TVS_HASLINES),
    VQ_NAME(TVS_LINESATROOT),
    VQ_NAME(TVS_SHOWSELALWAYS),
    VQ_NAME(TVS_CHECKBOXES),
    {"SBS_HORZ", 0},
    {"SBS_VERT", 1},
};
#undef VQ_NAME

// Keywords such as BEGIN are plain Name tokens, told apart only where the grammar expects them. A
// Symbol is a single character, and End closes the list.
enum class TokenKind { End, Name, Number, Text, Symbol };

// Names, texts and symbols fill text, the quoted ones without their quotes and with escapes
// resolved; only Number tokens fill number.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    long number = 0;
    int line = 0;
};

// The type is local to this file, so code elsewhere catches it as CInvalidArgException.
class TemplateError : public CInvalidArgException {
public:
    explicit TemplateError(const CString& message) { SetMessage(message); }
};

// source: "Dialog template" or "Dialog ids", so that a line number says which text it counts in.
[[noreturn]] void ThrowTemplateError(const char* source, int line, const std::string& reason) {
    CString message;
    message.Format("%s line %d: %s", source, line, reason.c_str());
    throw TemplateError(message);
}

// Recursive descent with one token of lookahead: each parsing method starts at its first token and
// leaves m_pos just after its last. The whole text is cut into tokens before the first dialog is
// parsed, so a dialog may use a #define that stands below it, whereas a #define can build only on
// names defined before it.
class Parser {
public:
    explicit Parser(const CString& text, const CString& idDefinitions = CString()) {
        // The ids go first, so that their names are known when the template text's own #define
        // lines are worked out. Both texts share m_names.
        if (!idDefinitions.IsEmpty()) {
            m_source = "Dialog ids";
            Tokenize(idDefinitions.str());
            // Directives and comments leave no tokens, so a token found here is stray text in the
            // id definitions.
            if (!m_tokens.empty())
                Fail(m_tokens.front().line, "only #define lines and comments belong among the ids");
            m_source = "Dialog template";
        }
        Tokenize(text.str());
        Token end;
        end.line = m_tokens.empty() ? 1 : m_tokens.back().line;
        m_tokens.push_back(end);
    }

    std::vector<DialogTemplate> ParseAll() {
        std::vector<DialogTemplate> dialogs;
        while (Peek().kind != TokenKind::End)
            dialogs.push_back(ParseDialog());
        return dialogs;
    }

private:
    [[noreturn]] void Fail(int line, const std::string& reason) const {
        ThrowTemplateError(m_source, line, reason);
    }

    void Tokenize(const std::string& s) {
        int line = 1;
        size_t i = 0;
        // True until the line yields its first token; blanks and comments do not clear it. A #
        // further along a line becomes an ordinary symbol.
        bool lineStart = true;
        while (i < s.size()) {
            char c = s[i];
            if (c == '\n') {
                ++line;
                ++i;
                lineStart = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
                while (i < s.size() && s[i] != '\n')
                    ++i;
                continue;
            }
            if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                size_t end = s.find("*/", i + 2);
                if (end == std::string::npos)
                    Fail(line, "unterminated comment");
                // Newlines inside the comment are counted here, as the main loop jumps over them;
                // otherwise later errors would name too low a line.
                for (size_t k = i; k < end; ++k)
                    line += s[k] == '\n';
                i = end + 2;
                continue;
            }
            if (c == '#' && lineStart) {
                size_t end = s.find('\n', i);
                Directive(s.substr(i, end == std::string::npos ? std::string::npos : end - i), line);
                // Stops on the newline rather than after it, so that the main loop counts it and
                // sets lineStart again.
                i = end == std::string::npos ? s.size() : end;
                continue;
            }
            lineStart = false;
            Token token;
            token.line = line;
            if (c == '"') {
                token.kind = TokenKind::Text;
                ++i;
                for (;;) {
                    // A text must close on its own line, which keeps a forgotten quote from
                    // swallowing the statements that follow.
                    if (i >= s.size() || s[i] == '\n')
                        Fail(line, "unterminated text");
                    char ch = s[i++];
                    if (ch == '"') {
                        if (i < s.size() && s[i] == '"') { // "" stands for one quote
                            token.text += '"';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (ch == '\\' && i < s.size()) {
                        char escaped = s[i++];
                        switch (escaped) {
                        case 'n':
                            token.text += '\n';
                            break;
                        case 't':
                            token.text += '\t';
                            break;
                        case 'r':
                            token.text += '\r';
                            break;
                        default:
                            token.text += escaped;
                            break;
                        }
                        continue;
                    }
                    token.text += ch;
                }
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                token.kind = TokenKind::Number;
                size_t used = 0;
                try {
                    // Base 0 reads 0x10 as 16 and 010 as octal 8. The unsigned conversion accepts
                    // a high style bit such as 0x80000000 even where long has 32 bits; the later
                    // cast to DWORD brings the same bits back. A number too large for unsigned
                    // long throws and is reported as bad.
                    token.number = static_cast<long>(std::stoul(s.substr(i, 20), &used, 0));
                } catch (...) {
                    Fail(line, "bad number");
                }
                i += used;
                // C suffixes carry no meaning here, so 0x10000L and 0x10000 are the same value.
                while (i < s.size() && (s[i] == 'L' || s[i] == 'l' || s[i] == 'U' || s[i] == 'u'))
                    ++i;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                token.kind = TokenKind::Name;
                while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
                    token.text += s[i++];
            } else {
                // Characters the grammar has no use for are accepted at this point and refused
                // only when a parsing method meets them.
                token.kind = TokenKind::Symbol;
                token.text = std::string(1, c);
                ++i;
            }
            m_tokens.push_back(token);
        }
    }

    void Directive(const std::string& lineText, int line) {
        // Only #define NAME value matters; #include, #if and the like of a resource script are skipped.
        CString text(lineText);
        int start = 0;
        CString word = text.Tokenize(" \t\r", start);
        // Needs # and define written together; "# define" is skipped like the other directives.
        if (word != "#define")
            return;
        CString name = text.Tokenize(" \t\r", start);
        CString value = text.Mid(start).Trim();
        // A #define without a value, such as an include guard, is an error and not an empty name.
        if (name.IsEmpty() || value.IsEmpty())
            Fail(line, "incomplete #define");
        // The value gets a parser of its own, which drops a trailing comment and understands
        // expressions. It works with a copy of the names known so far: with IDC_FIRST as 1000,
        // "#define IDC_NEXT (IDC_FIRST + 1)" gives 1001.
        Parser valueParser(value);
        valueParser.m_source = m_source;
        valueParser.m_names = m_names;
        long number = valueParser.Expression(line);
        // As a compiler would, refuse a second meaning for a name rather than pick one silently.
        auto [known, added] = m_names.emplace(name.str(), number);
        // Values are compared, not spellings: 5 and later 2 + 3 pass, 5 and later 6 stop the
        // parse.
        if (!added && known->second != number)
            Fail(line, name.str() + " is defined again with another value");
    }

    const Token& Peek() const { return m_tokens[m_pos]; }
    // Stays on the End token once it is reached, so m_pos cannot leave the list. The reference
    // remains good across further calls, because the list no longer changes after the constructor;
    // ParseControl relies on that for its error messages.
    const Token& Next() {
        const Token& token = m_tokens[m_pos];
        if (token.kind != TokenKind::End)
            ++m_pos;
        return token;
    }
    bool IsSymbol(const char* symbol) const {
        return Peek().kind == TokenKind::Symbol && Peek().text == symbol;
    }
    // Keywords match in either case, unlike the names from #define lines.
    bool IsName(const char* name) const {
        return Peek().kind == TokenKind::Name && CString(Peek().text).CompareNoCase(name) == 0;
    }
    void Comma() {
        if (!IsSymbol(","))
            Fail(Peek().line, "a comma is missing");
        Next();
    }
    bool OptionalComma() {
        if (!IsSymbol(","))
            return false;
        Next();
        return true;
    }

    // Names from the text are looked up first and exactly as spelled, so they win over a standard
    // name. The standard table is then tried regardless of case: ws_child finds WS_CHILD.
    long Value(const Token& token) {
        if (token.kind == TokenKind::Number)
            return token.number;
        if (token.kind == TokenKind::Name) {
            auto own = m_names.find(token.text);
            if (own != m_names.end())
                return own->second;
            auto standard = kStandardNames.find(CString(token.text).MakeUpper().str());
            if (standard != kStandardNames.end())
                return standard->second;
            Fail(token.line, "unknown name " + token.text);
        }
        Fail(token.line, "a number is missing");
    }

    long Primary(int line) {
        // The minus sign binds to the next term only, which is how an id of -1 is read.
        if (IsSymbol("-")) {
            Next();
            return -Primary(line);
        }
        if (IsSymbol("(")) {
            Next();
            long value = Expression(line);
            if (!IsSymbol(")"))
                Fail(Peek().line, "a closing bracket is missing");
            Next();
            return value;
        }
        return Value(Next());
    }

    // The three operators rank equally and are worked from left to right: 1 | 1 + 1 is (1 | 1) +
    // 1, that is 2. Brackets are needed for another grouping.
    long Expression(int line) {
        long value = Primary(line);
        while (IsSymbol("|") || IsSymbol("+") || IsSymbol("-")) {
            std::string op = Next().text;
            long right = Primary(line);
            value = op == "|" ? (value | right) : op == "+" ? value + right : value - right;
        }
        return value;
    }

    // A style list: each term is added to the defaults, a NOT term taken away from them.
    DWORD Style(DWORD defaults, DWORD* added = nullptr) {
        DWORD style = defaults;
        for (;;) {
            bool remove = false;
            if (IsName("NOT")) {
                Next();
                remove = true;
            }
            // Reads a single term and not an Expression, which would swallow the following | signs
            // and stretch a NOT over the rest of the list. From WS_CHILD | WS_VISIBLE, the list
            // "NOT WS_VISIBLE | WS_TABSTOP" leads to WS_CHILD | WS_TABSTOP.
            DWORD term = static_cast<DWORD>(Primary(Peek().line));
            style = remove ? (style & ~term) : (style | term);
            if (added && !remove)
                *added |= term;
            if (!IsSymbol("|"))
                return style;
            Next();
        }
    }

    CString TextToken() {
        const Token& token = Next();
        if (token.kind == TokenKind::Text)
            return CString(token.text);
        if (token.kind == TokenKind::Number) // a resource number in place of a text (icons)
            return CString(std::to_string(token.number));
        Fail(token.line, "a text in quotes is missing");
    }

    // Takes a whole expression, so positions and ids may be written as sums or names.
    int Number() { return static_cast<int>(Expression(Peek().line)); }

    void Rectangle(DialogTemplate::Control& control) {
        control.x = Number();
        Comma();
        control.y = Number();
        Comma();
        control.cx = Number();
        Comma();
        control.cy = Number();
    }

    void StyleTail(DialogTemplate::Control& control) {
        if (OptionalComma()) {
            // Holds only the terms written in the text, apart from the defaults. A combo box
            // starts with CBS_SIMPLE (1); adding a written CBS_DROPDOWN (2) would make 3, which is
            // CBS_DROPDOWNLIST, so the kind has to come from the written bits alone.
            DWORD added = 0;
            control.style = Style(control.style, &added);
            // A combo box's kind given in the statement replaces the default kind (CBS_SIMPLE).
            if (control.className == "COMBOBOX" && (added & 0x3))
                control.style = (control.style & ~DWORD(0x3)) | (added & 0x3);
            if (OptionalComma())
                control.exStyle = Style(0);
        }
    }

    DialogTemplate ParseDialog() {
        DialogTemplate dialog;
        // Kept so that a missing BEGIN or END is reported at the dialog's first line and not at
        // the end of the text, where the parser notices it.
        int line = Peek().line;
        // Only looks at the token; Number still has to read it as the id. A dialog that starts
        // with a plain number keeps an empty name.
        if (Peek().kind == TokenKind::Name)
            dialog.name = Peek().text.c_str();
        dialog.id = Number();
        if (!IsName("DIALOGEX") && !IsName("DIALOG"))
            Fail(Peek().line, "only DIALOG and DIALOGEX blocks are understood");
        Next();
        dialog.x = Number();
        Comma();
        dialog.y = Number();
        Comma();
        dialog.cx = Number();
        Comma();
        dialog.cy = Number();
        if (OptionalComma())
            Number(); // help id
        bool styled = false;
        // Applies only to a dialog without a STYLE statement, which replaces these defaults
        // entirely.
        DWORD style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        bool captioned = false;
        // The statements may come in any order, and a repeated one overrides the earlier.
        while (!IsName("BEGIN") && !IsSymbol("{")) {
            if (Peek().kind == TokenKind::End)
                Fail(line, "BEGIN is missing");
            if (IsName("STYLE")) {
                Next();
                style = Style(0);
                styled = true;
            } else if (IsName("EXSTYLE")) {
                Next();
                dialog.exStyle = Style(0);
            } else if (IsName("CAPTION")) {
                Next();
                dialog.caption = TextToken();
                captioned = true;
            } else if (IsName("FONT")) {
                Next();
                dialog.fontSize = Number();
                Comma();
                dialog.fontName = TextToken();
                while (OptionalComma()) // weight, italic, character set
                    Number();
            } else if (IsName("MENU") || IsName("CLASS")) {
                // Skips the keyword and its one argument; neither is kept in the template.
                Next();
                Next();
            } else {
                Fail(Peek().line, "unknown dialog statement " + Peek().text);
            }
        }
        // A caption brings its title bar along only with the default style. Where STYLE is
        // written, its bits stand as given.
        if (captioned && !styled)
            style |= WS_CAPTION;
        // A FONT statement sets DS_SETFONT whether or not STYLE names it.
        dialog.style = style | (dialog.fontName.IsEmpty() ? 0 : DS_SETFONT);
        Next();
        // Either closing form ends the block, whichever form opened it.
        while (!IsName("END") && !IsSymbol("}")) {
            if (Peek().kind == TokenKind::End)
                Fail(line, "END is missing");
            dialog.controls.push_back(ParseControl());
        }
        Next();
        return dialog;
    }

    DialogTemplate::Control ParseControl() {
        // One row for each short statement: the window class it stands for, the style bits added
        // to WS_CHILD | WS_VISIBLE, and whether a text comes before the id. A new statement of the
        // same shape needs only a new row.
        struct Kind {
            const char* statement;
            const char* className;
            DWORD style;
            bool hasText;
        };
        static const Kind kinds[] = {
            {"LTEXT", "STATIC", SS_LEFT | WS_GROUP, true},
            {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP, true},
            {"CTEXT", "STATIC", SS_CENTER | WS_GROUP, true},
            {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"GROUPBOX", "BUTTON", BS_GROUPBOX, true},
            {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP, true},
            {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, true},
            {"STATE3", "BUTTON", BS_3STATE | WS_TABSTOP, true},
            {"AUTO3STATE", "BUTTON", BS_AUTO3STATE | WS_TABSTOP, true},
            {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON, true},
            {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON, true},
            {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
            {"LISTBOX", "LISTBOX", LBS_NOTIFY | WS_BORDER, false},
            {"COMBOBOX", "COMBOBOX", CBS_SIMPLE | WS_TABSTOP, false},
            {"SCROLLBAR", "SCROLLBAR", 0, false},
        };
        const Token& statement = Next();
        if (statement.kind != TokenKind::Name)
            Fail(statement.line, "a control statement is missing");
        CString word = CString(statement.text).MakeUpper();
        DialogTemplate::Control control;
        control.style = WS_CHILD | WS_VISIBLE;
        // The general form names its class itself and gives the style before the rectangle, where
        // the short statements have it after: CONTROL "", IDC_DATE, "SysDateTimePick32",
        // WS_TABSTOP, 10, 10, 80, 14.
        if (word == "CONTROL") {
            control.text = TextToken();
            Comma();
            control.id = Number();
            Comma();
            const Token& className = Next();
            if (className.kind != TokenKind::Text && className.kind != TokenKind::Name)
                Fail(className.line, "a window class is missing");
            control.className = className.text;
            Comma();
            // Starts from WS_CHILD | WS_VISIBLE, so a control is visible unless the text says NOT
            // WS_VISIBLE.
            control.style = Style(control.style);
            Comma();
            Rectangle(control);
            if (OptionalComma())
                control.exStyle = Style(0);
            return control;
        }
        if (word == "ICON") {
            control.className = "STATIC";
            control.style |= SS_ICON;
            control.text = TextToken();
            Comma();
            control.id = Number();
            Comma();
            control.x = Number();
            Comma();
            control.y = Number();
            // The size may be left out and then stays 0 by 0. Styles can follow only after a size,
            // since the first number behind y is taken as the width.
            if (OptionalComma()) {
                control.cx = Number();
                Comma();
                control.cy = Number();
                StyleTail(control);
            }
            return control;
        }
        for (const Kind& kind : kinds) {
            if (word != kind.statement)
                continue;
            control.className = kind.className;
            control.style |= kind.style;
            if (kind.hasText) {
                control.text = TextToken();
                Comma();
            }
            control.id = Number();
            Comma();
            Rectangle(control);
            StyleTail(control);
            return control;
        }
        // An unknown statement stops the whole parse; skipping it would give a dialog that lacks a
        // control.
        Fail(statement.line, "unknown control statement " + statement.text);
    }

    // Filled by the constructor, closed by one End token and only read afterwards.
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    std::unordered_map<std::string, long> m_names;
    // Names the text being read for error messages; the constructor switches it while it goes
    // through the ids.
    const char* m_source = "Dialog template";
};

// Guards both the registry and the retired list. The two accessors below do not lock, so their
// callers must hold it, and as it is not recursive, a holder must not call a function that takes
// it again.
std::mutex g_registryLock;
// Built on first use. The shared pointers keep a template at one address while the map changes,
// which the pointers handed out by FindDialogTemplate depend on.
std::map<int, std::shared_ptr<const DialogTemplate>>& Registry() {
    static std::map<int, std::shared_ptr<const DialogTemplate>> registry;
    return registry;
}
// Removed templates stay alive: a window built from one may still point at it.
std::vector<std::shared_ptr<const DialogTemplate>>& Retired() {
    static std::vector<std::shared_ptr<const DialogTemplate>> retired;
    return retired;
}

// Puts both lists into one message box, for example "Dialog templates were not added: a template
// is registered already with the id 101, 102."
void ReportRefusedTemplates(const std::vector<int>& registered, const std::vector<int>& twice) {
    CString message = "Dialog templates were not added:";
    auto list = [&](const std::vector<int>& ids, const char* why) {
        // A reason without ids is left out of the message.
        if (ids.empty())
            return;
        message += CString(" ") + why;
        for (size_t i = 0; i < ids.size(); ++i) {
            CString id;
            id.Format("%s%d", i ? ", " : " ", ids[i]);
            message += id;
        }
        message += ".";
    };
    list(registered, "a template is registered already with the id");
    list(twice, "the text gives a template twice with the id");
    MessageBoxA(nullptr, message.GetString(), "Dialog Templates", MB_OK | MB_ICONERROR);
}

// A later template never replaces an earlier one: two sets that claim one id are a fault to see,
// not a window that silently changes with the order of registration.
bool AddAllOrNone(const std::vector<DialogTemplate>& dialogs) {
    std::vector<int> registered, twice;
    {
        // The inner block releases the lock before the message box opens. The box waits for the
        // user, and other threads looking for a template would wait with it.
        std::lock_guard<std::mutex> lock(g_registryLock);
        std::vector<int> seen;
        for (const DialogTemplate& dialog : dialogs) {
            // An id that is already registered goes into the first list only, even when the text
            // repeats it as well.
            if (Registry().count(dialog.id))
                registered.push_back(dialog.id);
            else if (std::find(seen.begin(), seen.end(), dialog.id) != seen.end())
                twice.push_back(dialog.id);
            seen.push_back(dialog.id);
        }
        // Check and insertion share one lock, so no other thread can claim an id in between. An
        // empty list passes and counts as success.
        if (registered.empty() && twice.empty()) {
            for (const DialogTemplate& dialog : dialogs)
                Registry()[dialog.id] = std::make_shared<const DialogTemplate>(dialog);
            return true;
        }
    }
    ReportRefusedTemplates(registered, twice);
    return false;
}

} // namespace

// Leaves the registry alone. An empty text gives an empty list; the first fault throws.
std::vector<DialogTemplate> ParseDialogTemplates(const CString& text, const CString& idDefinitions) {
    return Parser(text, idDefinitions).ParseAll();
}

bool RegisterDialogTemplate(const DialogTemplate& dialog) {
    // Goes the same way as a whole set, so an id already taken is refused with the message box.
    return AddAllOrNone({dialog});
}

bool RegisterDialogTemplates(const CString& text, const CString& idDefinitions) {
    // Parsing finishes before the lock is taken, so a fault in the last dialog keeps the earlier
    // ones out too.
    return AddAllOrNone(ParseDialogTemplates(text, idDefinitions));
}

// False means that the file did not open or that its ids were refused; a fault in its text throws
// instead.
bool LoadDialogTemplateFile(const CString& path) {
    // Binary mode leaves carriage returns in the text; the parser treats them as blanks between
    // tokens.
    std::ifstream file(path.GetString(), std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    return RegisterDialogTemplates(CString(text.str()));
}

// Null for an unknown id. The plain pointer may be used after the lock is released, because
// registered templates are never replaced and removed ones are kept.
const DialogTemplate* FindDialogTemplate(int id) {
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto found = Registry().find(id);
    return found == Registry().end() ? nullptr : found->second.get();
}

// A copy in ascending order, as the map sorts by id; later registrations do not show in it.
std::vector<int> RegisteredDialogTemplateIds() {
    std::lock_guard<std::mutex> lock(g_registryLock);
    std::vector<int> ids;
    for (const auto& [id, dialog] : Registry())
        ids.push_back(id);
    return ids;
}

// Frees the id for a new template, while windows built from the old one keep theirs. An unknown id
// is ignored.
void RemoveDialogTemplate(int id) {
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto found = Registry().find(id);
    if (found == Registry().end())
        return;
    // Has to come before the erase, which would otherwise drop the registry's hold on the template
    // and could destroy it.
    Retired().push_back(found->second);
    Registry().erase(found);
}
