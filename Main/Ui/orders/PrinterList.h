#pragma once
// The printer boxes of the document option pages and the setup wizard: the printers, and last the
// choice of no printer at all, the documents kept as PDF files in a folder.
#include "Platform/Ui/ComboBox.h"

#include <initializer_list>
#include <vector>

class CDataExchange;
class CWnd;

constexpr const char* kKeepAsPdfChoice = "Keep as PDF files in a folder";

// Lists the printers and selects the stored one. Exact names only: a stored printer that has gone
// selects the first one.
void FillPrinterList(CComboBox& list, const std::vector<CString>& printers, const CString& stored);

// What one printer box with its folder box chose.
struct PrinterChoice {
    CString printer;
    bool keepPdfs = false;
    CString folder;
    // As the store holds it: PDFs are kept when a folder is set.
    void Load(const CString& storedPrinter);
    // The store follows the box only where the user changed it, so that two boxes open at once
    // do not undo each other; true when it was written.
    bool Save(const PrinterChoice& loaded) const;
};

// A machine without printers can only keep the documents as PDFs: the choice starts there, with
// the default folder when none is set, rather than on a printer that does not exist.
void StartOnPdfsWithoutPrinters(PrinterChoice& choice, const std::vector<CString>& printers);
// The printers and the PDF choice; the exchange of the choice and the folder box's text.
void FillPrinterChoice(CComboBox& list, const std::vector<CString>& printers, const PrinterChoice& choice);
void DDX_PrinterChoice(CDataExchange* pDX, int listId, int folderId, PrinterChoice& choice);
// False, after saying why, when the PDF choice is made with a folder that cannot hold the PDFs.
bool CheckPrinterChoice(CWnd& page, int folderId, const PrinterChoice& choice);
// Boxes whose PDF choice holds for all of them move together: the box follows the choice made in
// another (keepPdfs), leaving the PDF choice for its own printer (boxPrinter, else the first).
void FollowPdfChoice(CComboBox& box, const CString& boxPrinter, bool keepPdfs);
// The folder box and its browse button are of use only with the PDF choice.
void EnableFolderControls(CWnd& page, int listId, std::initializer_list<int> folderIds);
// The folder browser, opened at the folder box's folder; the folder chosen goes into the box.
void BrowsePdfFolder(CWnd& page, int folderId);
