/*
 * Fills and reads the boxes that offer the printers and, as one more row, keeping documents as PDF
 * files. A PrinterChoice is loaded from the store, shown and read back by the exchange, checked
 * when a page is left and saved against the copy taken at loading. The PDF row is recognised by
 * its text, not by its position.
 */
#include "Main/Ui/orders/PrinterList.h"

#include "Common/Files/PrintToFolder.h"
#include "Common/Ui/FolderBrowser.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Ui/Wnd.h"
#include "Platform/Win/MessageBox.h"

void FillPrinterList(CComboBox& list, const std::vector<CString>& printers, const CString& stored) {
    for (const CString& printer : printers)
        list.AddString(printer);
    const int found = list.FindStringExact(-1, stored);
    // The search ignores case, so the row's text is compared again: with "Laser" listed and
    // "laser" stored, a row is found but differs, and row 0 is selected.
    list.SetCurSel(found >= 0 && list.GetLBText(found) == stored ? found : 0);
}

void PrinterChoice::Load(const CString& storedPrinter) {
    printer = storedPrinter;
    folder = ReadPrintToFolder();
    keepPdfs = !folder.IsEmpty();
}

bool PrinterChoice::Save(const PrinterChoice& loaded) const {
    // A folder edited while a printer is chosen does not count as a change. Going from PDFs in
    // "C:/Pdfs" to a printer does, and writes an empty folder, which Load reads back as PDFs off.
    // A failed write also gives false.
    const bool changed = keepPdfs != loaded.keepPdfs || (keepPdfs && folder != loaded.folder);
    return changed && WritePrintToFolder(keepPdfs ? folder : CString());
}

void StartOnPdfsWithoutPrinters(PrinterChoice& choice, const std::vector<CString>& printers) {
    if (!printers.empty() || choice.keepPdfs)
        return;
    choice.keepPdfs = true;
    if (choice.folder.IsEmpty())
        choice.folder = DefaultPrintToFolder();
}

void FillPrinterChoice(CComboBox& list, const std::vector<CString>& printers, const PrinterChoice& choice) {
    FillPrinterList(list, printers, choice.printer);
    const int pdfs = list.AddString(kKeepAsPdfChoice);
    if (choice.keepPdfs)
        list.SetCurSel(pdfs);
}

void DDX_PrinterChoice(CDataExchange* pDX, int listId, int folderId, PrinterChoice& choice) {
    CWnd* list = pDX->m_pDlgWnd->GetDlgItem(listId);
    if (!pDX->m_bSaveAndValidate) {
        if (choice.keepPdfs && list) {
            list->SetWindowText(kKeepAsPdfChoice);
        } else {
            DDX_CBStringExact(pDX, listId, choice.printer);
        }
        DDX_Text(pDX, folderId, choice.folder);
        return;
    }
    const CString shown = list ? list->GetWindowText() : CString();
    choice.keepPdfs = shown == kKeepAsPdfChoice;
    // The PDF choice names no printer: the one chosen before stays for when a printer is back.
    if (!choice.keepPdfs)
        choice.printer = shown;
    DDX_Text(pDX, folderId, choice.folder);
}

bool CheckPrinterChoice(CWnd& page, int folderId, const PrinterChoice& choice) {
    // The folder matters only with the PDF choice; with a printer chosen, a bad folder does not
    // hold the user on the page.
    const CString problem = choice.keepPdfs ? CheckPrintToFolder(choice.folder) : CString();
    if (problem.IsEmpty())
        return true;
    MessageBoxA(page.GetSafeHwnd(), problem, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* folder = page.GetDlgItem(folderId))
        folder->SetFocus();
    return false;
}

void FollowPdfChoice(CComboBox& box, const CString& boxPrinter, bool keepPdfs) {
    const bool keeps = box.GetWindowText() == kKeepAsPdfChoice;
    if (keepPdfs && !keeps) {
        box.SetWindowText(kKeepAsPdfChoice);
    } else if (!keepPdfs && keeps) {
        // The box returns to its own printer. A stored name equal to the PDF text would select the
        // very row being left, so it falls back to row 0.
        const int stored = box.FindStringExact(-1, boxPrinter);
        box.SetCurSel(stored >= 0 && box.GetLBText(stored) != kKeepAsPdfChoice ? stored : 0);
    }
}

void EnableFolderControls(CWnd& page, int listId, std::initializer_list<int> folderIds) {
    CWnd* list = page.GetDlgItem(listId);
    const bool keepPdfs = list && list->GetWindowText() == kKeepAsPdfChoice;
    for (int id : folderIds)
        if (CWnd* control = page.GetDlgItem(id))
            control->EnableWindow(keepPdfs);
}

void BrowsePdfFolder(CWnd& page, int folderId) {
    CFolderBrowser browser(page.GetDlgItemText(folderId), 0, &page);
    if (browser.DoModal() != IDOK)
        return;
    page.SetDlgItemText(folderId, browser.GetFolder());
}
