/*
 * Runs the shared file-name dialog with the import template and flag.
 */
#include "OrderProcessor/ImportOptionsDlg.h"

#include "OrderProcessor/OrderProcessorDialogTemplates.h"

CImportOptionsDlg::CImportOptionsDlg(CWnd* parent)
    : COptionsFileNameDlg(OrderProcessorDialogTemplate(IDD_IMPORT_OPTIONS), false, parent) {}
