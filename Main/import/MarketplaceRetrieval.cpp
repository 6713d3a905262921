#include "Main/import/ImportOrdersDlg.h"

#include "Common/Settings/LogFile.h"

// Until the marketplace clients are installed, these types fetch nothing and say so.
CString CImportOrdersDlg::RetrieveEbayOrders(const CString&, long, const CString&, int) {
    g_Log.AddLine("Ebay: The eBay Trading API client is not available. Run Failed.");
    return CString();
}

CString CImportOrdersDlg::RetrieveAmazonSCOrders(const CString&, long, const CString&, int) {
    g_Log.AddLine("AmazonSC: The Amazon MWS Reports client is not available. Run Failed.");
    return CString();
}
