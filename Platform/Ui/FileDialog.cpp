/*
 * Runs the open and save dialogs behind CFileDialog. The constructor gathers a request, and
 * DoModal passes it to the installed handler or, without one, to a Qt dialog. An accepted path is
 * stored, and the name getters cut their parts out of it, so they are of use only after DoModal
 * has returned IDOK. The handler is shared by the whole process and guarded by a lock.
 */
#include "Platform/Ui/FileDialog.h"

#include "Platform/Ui/QtText.h"
#include "Platform/Ui/UiDisplay.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex g_fileDialogLock;
FileDialogHandler g_fileDialogHandler;

// The patterns of a filter, as a name's brackets or a filter's pattern part writes them:
// "*.csv;*.txt", "*.csv, *.txt".
std::vector<CString> PatternList(const CString& text) {
    std::vector<CString> patterns;
    int start = 0;
    // Tokenize makes start negative once no token is left; that, not an empty pattern, ends the
    // loop.
    for (CString pattern = text.Tokenize(";, ", start); start >= 0; pattern = text.Tokenize(";, ", start))
        patterns.push_back(pattern);
    return patterns;
}

// Takes copies so that sorting leaves the caller's order alone. Order does not matter here, but
// duplicates and letter case do.
bool SamePatterns(std::vector<CString> a, std::vector<CString> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

bool ShowFileDialog(const FileDialogRequest& request, CString& chosen) {
    if (!IsDisplayWanted()) {
        // Nobody could answer a modal dialog here, so the line is written and the caller sees a
        // cancel.
        WriteUnattendedLine("File dialog not shown in an unattended run: " + request.title);
        return false;
    }
    QFileDialog dialog(nullptr, ToQt(request.title), ToQt(request.initialPath),
                       ToQt(QtFileFilter(request.filter)));
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                           : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the question is switched off unless the flag wants
    // it.
    if (!request.open && !(request.flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    CString extension = request.defaultExtension;
    // Reduces a pattern list to one bare suffix: "*.csv;*.txt" becomes "csv;*.txt" here and "csv"
    // after the cut.
    extension.TrimLeft("*.");
    int cut = extension.FindOneOf(", ;");
    if (cut >= 0)
        extension = extension.Left(cut);
    if (!extension.IsEmpty())
        dialog.setDefaultSuffix(ToQt(extension));
    if (!request.initialPath.IsEmpty())
        dialog.selectFile(ToQt(request.initialPath));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = FromQt(dialog.selectedFiles().front());
    return true;
}

} // namespace

// Returns the handler it replaces, so that a caller can put it back later. An empty one brings the
// Qt dialog back.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    std::lock_guard<std::mutex> lock(g_fileDialogLock);
    FileDialogHandler previous = std::move(g_fileDialogHandler);
    g_fileDialogHandler = std::move(handler);
    return previous;
}

// Rewrites "CSV (*.csv)|*.csv|All|*.*||" as "CSV (*.csv);;All (*)". Names and patterns alternate
// between the bars, and the empty name before the last bar ends the list.
CString QtFileFilter(const CString& filter) {
    CString result;
    int start = 0;
    for (;;) {
        int bar = filter.Find('|', start);
        if (bar < 0)
            break;
        CString name = filter.Mid(start, bar - start);
        int end = filter.Find('|', bar + 1);
        // The last pattern may lack its closing bar; it then runs to the end of the text, and the
        // loop stops after adding it.
        CString patterns = end < 0 ? filter.Mid(bar + 1) : filter.Mid(bar + 1, end - bar - 1);
        start = end < 0 ? filter.GetLength() : end + 1;
        if (name.IsEmpty())
            break;
        const std::vector<CString> list = PatternList(patterns);
        // A name that shows its patterns already ("TXT Files (*.txt)") shows them once, in the
        // brackets added below.
        name.TrimRight();
        const int open = name.ReverseFind('(');
        // Only brackets that repeat the patterns are removed: "Text (old)" with *.txt stays whole
        // and becomes "Text (old) (*.txt)".
        if (open >= 0 && name.Right(1) == ")" &&
            SamePatterns(PatternList(name.Mid(open + 1, name.GetLength() - open - 2)), list)) {
            name = name.Left(open);
            name.TrimRight();
        }
        CString qtPatterns;
        for (const CString& pattern : list)
            // "*.*" is every file to Windows, only names with a dot to Qt.
            qtPatterns += (qtPatterns.IsEmpty() ? "" : " ") + (pattern == "*.*" ? CString("*") : pattern);
        if (!result.IsEmpty())
            result += ";;";
        // Qt reads the patterns from the last brackets of the name, so they go there.
        result += (name.IsEmpty() ? CString() : name + " ") + "(" + qtPatterns + ")";
        if (end < 0)
            break;
    }
    return result;
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd*) {
    m_request.open = openFileDialog;
    m_request.defaultExtension = defaultExtension;
    m_request.initialPath = fileName;
    m_request.flags = flags;
    m_request.filter = filter;
    m_request.title = openFileDialog ? "Open" : "Save As";
}

INT_PTR CFileDialog::DoModal() {
    FileDialogHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_fileDialogLock);
        // Copied under the lock and called after its release, so a handler may itself call
        // SetFileDialogHandler without a deadlock.
        handler = g_fileDialogHandler;
    }
    CString chosen;
    bool ok = handler ? handler(m_request, chosen) : ShowFileDialog(m_request, chosen);
    // A cancel leaves the path of an earlier accepted run in place.
    if (!ok)
        return IDCANCEL;
    m_strPathName = chosen;
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    int slash = m_strPathName.ReverseFind('/');
    return slash < 0 ? m_strPathName : m_strPathName.Mid(slash + 1);
}

// Takes what follows the last dot of the name alone, so dots in directories do not count:
// "/data.d/a.tar.gz" gives "gz", and "/data.d/a" gives an empty text.
CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

// The counterpart of GetFileExt, cut at the same dot: "a.tar.gz" gives "a.tar". A name whose only
// dot comes first, such as ".profile", gives an empty title.
CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
