/*
 * Runs the shared file-name dialog with the export template and flag.
 */
#include "OrderProcessor/ExportOptionsDlg.h"

#include "OrderProcessor/OrderProcessorDialogTemplates.h"

CExportOptionsDlg::CExportOptionsDlg(CWnd* parent)
    : COptionsFileNameDlg(OrderProcessorDialogTemplate(IDD_EXPORT_OPTIONS), true, parent) {}
