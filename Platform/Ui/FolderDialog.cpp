/*
 * Asks the user for a folder, or lets an installed handler answer instead. BrowseForFolder tries
 * the handler first, then gives up if no display is wanted, and only then opens Qt's dialog. The
 * handler is one process-wide value guarded by a lock.
 */
#include "Platform/Ui/FolderDialog.h"

#include "Platform/Ui/QtText.h"
#include "Platform/Ui/UiDisplay.h"
#include "Platform/Ui/WindowHandles.h"

#include <QFileDialog>

#include <mutex>

namespace {
std::mutex g_folderDialogLock;
FolderDialogHandler g_folderDialogHandler;
} // namespace

FolderDialogHandler SetFolderDialogHandler(FolderDialogHandler handler) {
    std::lock_guard<std::mutex> lock(g_folderDialogLock);
    FolderDialogHandler previous = std::move(g_folderDialogHandler);
    g_folderDialogHandler = std::move(handler);
    return previous;
}

BOOL BrowseForFolder(HWND owner, const CString& title, const CString& initialFolder, CString& chosen) {
    FolderDialogHandler handler;
    {
        // The handler is copied under the lock and called after its release, so it may itself call
        // SetFolderDialogHandler without a deadlock.
        std::lock_guard<std::mutex> lock(g_folderDialogLock);
        handler = g_folderDialogHandler;
    }
    if (handler)
        return handler(title, initialFolder, chosen);
    if (!IsDisplayWanted()) {
        WriteUnattendedLine("Folder dialog not shown in an unattended run: " + title);
        return FALSE;
    }
    QString folder = QFileDialog::getExistingDirectory(WidgetOf(owner), ToQt(title), ToQt(initialFolder));
    if (folder.isEmpty())
        return FALSE;
    // On this path the caller's value is written only after a pick.
    chosen = FromQt(folder);
    return TRUE;
}
