/*
 * Checks the file, colour and folder dialogs, and the desktop's window list and clipboard, with
 * nobody at a display. Filter strings are first compared as plain text, then a translated one is
 * given to a real QFileDialog whose list is read back. The dialog test runs each kind of dialog
 * once with no handler, expecting a cancel, and once with a handler that supplies the answer.
 * Handlers are set through free functions and outlast the dialogs, so the test sets each back to
 * null after use.
 */
#include "Common/Settings/MemoryListBox.h"
#include "Platform/Ui/ColorDialog.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/FolderDialog.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Win/Desktop.h"
#include "support/UiTestSupport.h"

#include <QClipboard>
#include <QFileDialog>
#include <QListView>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class CommonDialogsTest : public vqtest::UiTest {};

TEST_F(CommonDialogsTest, WindowsFiltersBecomeQtFilters) {
    struct Row {
        const char* filter;
        const char* qt;
    };
    // The filter is a run of name|patterns pairs. Brackets in a name are dropped only when they
    // list the same patterns, whatever their order or separator: "Pictures (*.jpg, *.png) "
    // matches "*.png;*.jpg", so the result is "Pictures (*.png *.jpg)", in the order of the
    // pattern part. "(*.lst)" differs from "*.txt", so both stay.
    const std::vector<Row> rows = {
        // A name that shows its patterns shows them once; Windows' "*.*" is Qt's "*".
        {"Programs(*.exe)|*.exe|All Files (*.*)|*.*|", "Programs (*.exe);;All Files (*)"},
        {"TXT Files (*.txt)|*.txt|DAT Files (*.dat)|*.dat|All Files (*.*)|*.*|",
         "TXT Files (*.txt);;DAT Files (*.dat);;All Files (*)"},
        {"Text files (*.csv;*.txt)|*.csv;*.txt|All files (*.*)|*.*||",
         "Text files (*.csv *.txt);;All files (*)"},
        {"Pictures (*.jpg, *.png) |*.png;*.jpg|", "Pictures (*.png *.jpg)"},
        {"(*.gif)|*.gif|", "(*.gif)"},
        // Brackets that are not the patterns stay part of the name.
        {"Images (JPEG or PNG)|*.jpg;*.png|", "Images (JPEG or PNG) (*.jpg *.png)"},
        {"Old lists (*.lst)|*.txt|", "Old lists (*.lst) (*.txt)"},
        {"Images|*.jpg;*.png||", "Images (*.jpg *.png)"},
        {"No closing bar|*.csv", "No closing bar (*.csv)"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QtFileFilter(row.filter), row.qt) << row.filter;
}

// What the file dialog lists under each filter, in a folder with a file of no dot.
TEST_F(CommonDialogsTest, FileDialogFiltersListTheirFilesAndAllFilesListsEveryFile) {
    const std::string folder = Path("files");
    std::filesystem::create_directories(folder);
    // README is the telling name: to Qt "*.*" demands a dot, so README would be missing under All
    // Files if the pattern were not turned into "*".
    for (const char* name : {"README", "photo.jpg", "notes.txt"})
        vqtest::WriteWholeFile(folder + "/" + name, "x");
    QFileDialog dialog(nullptr, "Open", QString::fromStdString(folder),
                       ToQt(QtFileFilter("JPG Files (*.jpg)|*.jpg|All Files (*.*)|*.*|")));
    // A native dialog would have no Qt list view to look into, so Qt's own must be used.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog.nameFilters(), QStringList({"JPG Files (*.jpg)", "All Files (*)"}));
    auto* list = dialog.findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    // The model is a tree of the file system, so rows are counted under the list's root index, the
    // folder on show. Sorting makes the model's own order irrelevant; capitals sort first, which
    // puts README before notes.txt in the expected list.
    const auto listed = [&] {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            names << list->model()->index(row, 0, list->rootIndex()).data().toString();
        names.sort();
        return names;
    };
    const struct {
        const char* filter;
        QStringList files;
    } cases[] = {{"JPG Files (*.jpg)", {"photo.jpg"}},
                 {"All Files (*)", {"README", "notes.txt", "photo.jpg"}}};
    for (const auto& c : cases) {
        dialog.selectNameFilter(c.filter);
        // Qt reads the folder in the background and delivers the names through events, so the list
        // is polled until it matches rather than compared once.
        EXPECT_TRUE(vqtest::ProcessEventsUntil([&] { return listed() == c.files; }))
            << c.filter << ": " << listed().join(", ").toStdString();
    }
}

TEST_F(CommonDialogsTest, DialogsAreAnsweredByTheirHandlerOrCancelledWithoutADisplay) {
    CMemoryListBox lines;
    // Collects log lines so that unanswered dialogs can be counted. The open dialog gives one
    // line, and the colour and folder dialogs without a handler bring the total to 3; the answered
    // ones add none.
    CLogFile::ScopedListBox toList(g_Log, &lines);
    CFileDialog open(TRUE, "*.exe, *.*", "", OFN_FILEMUSTEXIST, "Programs(*.exe)|*.exe|");
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_EQ(lines.GetCount(), 1);

    FileDialogRequest seen;
    // The request is copied out and checked after DoModal returns. Returning true is what makes
    // the dialog answer IDOK.
    SetFileDialogHandler([&](const FileDialogRequest& request, CString& chosen) {
        seen = request;
        // Two dots in the name show that the extension is cut at the last one: "notes.final.txt"
        // gives the title "notes.final" and the extension "txt".
        chosen = "/home/user/notes.final.txt";
        return true;
    });
    CFileDialog save(FALSE, "txt", "notes.txt", OFN_OVERWRITEPROMPT, "TXT Files (*.txt)|*.txt|");
    EXPECT_EQ(save.DoModal(), IDOK);
    SetFileDialogHandler(nullptr);
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.initialPath, "notes.txt");
    EXPECT_EQ(seen.filter, "TXT Files (*.txt)|*.txt|");
    EXPECT_EQ(save.GetPathName(), "/home/user/notes.final.txt");
    EXPECT_EQ(save.GetFileName(), "notes.final.txt");
    EXPECT_EQ(save.GetFileExt(), "txt");
    EXPECT_EQ(save.GetFileTitle(), "notes.final");

    CColorDialog colour(RGB(1, 2, 3));
    EXPECT_EQ(colour.DoModal(), IDCANCEL);
    EXPECT_EQ(colour.GetColor(), RGB(1, 2, 3));
    SetColorDialogHandler([](COLORREF initial, COLORREF& chosen) {
        // Answers black unless it is handed the dialog's starting colour, so the check on GetColor
        // also proves that the starting colour reached the handler.
        chosen = initial == RGB(1, 2, 3) ? RGB(255, 255, 151) : 0;
        return true;
    });
    EXPECT_EQ(colour.DoModal(), IDOK);
    EXPECT_EQ(colour.GetColor(), RGB(255, 255, 151));
    SetColorDialogHandler(nullptr);

    // A marker value: a cancelled browse must leave the caller's string alone.
    CString folder = "unchanged";
    EXPECT_FALSE(BrowseForFolder(nullptr, "Backup folder", "/tmp", folder));
    EXPECT_EQ(folder, "unchanged");
    SetFolderDialogHandler([](const CString&, const CString& initial, CString& chosen) {
        // Built from the initial folder, so "/tmp/backups" proves that the "/tmp" argument was
        // passed on.
        chosen = initial + "/backups";
        return true;
    });
    EXPECT_TRUE(BrowseForFolder(nullptr, "Backup folder", "/tmp", folder));
    EXPECT_EQ(folder, "/tmp/backups");
    SetFolderDialogHandler(nullptr);
    EXPECT_EQ(lines.GetCount(), 3);
}

TEST_F(CommonDialogsTest, TheDesktopListsTheProgramsWindowsAndTakesTheClipboard) {
    CDialog dialog(Template(R"rc(
        1 DIALOGEX 0,0,100,50
        CAPTION "Listed window"
        BEGIN
            PUSHBUTTON "Inside",1001,5,5,40,14
        END)rc"));
    ASSERT_TRUE(dialog.Create());
    CDesktop& desktop = CDesktop::Current();
    bool found = false;
    for (HWND window : desktop.TopLevelWindows())
        if (desktop.WindowTitle(window) == "Listed window")
            found = window == dialog.GetSafeHwnd();
    EXPECT_TRUE(found);
    HWND button = dialog.GetDlgItem(1001)->GetSafeHwnd();
    EXPECT_EQ(desktop.ParentWindow(button), dialog.GetSafeHwnd());
    // A top-level window reports no parent, whereas the button inside it reports the dialog.
    EXPECT_EQ(desktop.ParentWindow(dialog.GetSafeHwnd()), nullptr);
    std::vector<HWND> children = desktop.ChildWindows(dialog.GetSafeHwnd());
    EXPECT_NE(std::find(children.begin(), children.end(), button), children.end());
    EXPECT_EQ(desktop.WindowTitle(button), "Inside");

    EXPECT_TRUE(desktop.SetClipboardText("copied results"));
    EXPECT_EQ(QApplication::clipboard()->text(), "copied results");
}

} // namespace
