#include "Main/import/ImportProductSeam.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/import/OrderImportShared.h"
#include "Platform/Afx/CRuntime.h"

#include <atomic>

namespace {

CDefaultImportProductSeam g_defaultSeam;
std::atomic<CImportProductSeam*> g_seam{nullptr};

} // namespace

CImportProductSeam* SetImportProductSeam(CImportProductSeam* seam) {
    CImportProductSeam* previous = g_seam.exchange(seam);
    return previous ? previous : &g_defaultSeam;
}

CImportProductSeam& GetImportProductSeam() {
    CImportProductSeam* seam = g_seam.load();
    return seam ? *seam : g_defaultSeam;
}

CString CDefaultImportProductSeam::AddFromOrderLine(CDBAccess&, long*, bool, const CStringArray&,
                                                    const CString&, const CString&, long& productId, long,
                                                    bool, double) {
    productId = -1;
    return CString();
}

CString CDefaultImportProductSeam::FindSKUByPlatformCode(CDBAccess& database, long channel,
                                                         const CString& code, const CString& defaultText) {
    const char* column = ChannelCodeColumn(channel);
    if (!column || code.IsEmpty() || !database.IsOpen())
        return defaultText;
    CString sql;
    sql.Format("select sSKU from %s where %s = ? ", "TProductMain", column);
    CString sku;
    bool found = database.QueryValue(sql, {std::string(code.GetString())}, sku);
    return found && !sku.IsEmpty() ? sku.TrimRight() : defaultText;
}

CString CDefaultImportProductSeam::UpdateStockForOrderLine(CDBAccess&, long*, bool, long, const CString&,
                                                           const CString&, bool, long, long, long) {
    return CString();
}

bool CDefaultImportProductSeam::ReadProductDetails(CDBAccess& database, long productId,
                                                   ImportProductDetails& details) {
    bool found = false;
    RunReported(kOrderImportTitle, [&] {
        CString sql;
        sql.Format(
            "select TProductMain.sEAN, TProductMain.sSKU, TProductMinor.sTitle, TProductMain.sComponentID, "
            "TProductMain.sComponentQty, TProductMain.bComponentsOnOrder from TProductMain left join "
            "TProductMinor on TProductMinor.nID = TProductMain.nID where TProductMain.nID = %ld",
            productId);
        CRecordset rs(&database.GetDatabase());
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly);
        if (!rs.IsEOF()) {
            CString flag;
            rs.GetFieldValue(short(0), details.sEAN);
            rs.GetFieldValue(short(1), details.sSKU);
            rs.GetFieldValue(short(2), details.sTitle);
            rs.GetFieldValue(short(3), details.sComponentID);
            rs.GetFieldValue(short(4), details.sComponentQty);
            rs.GetFieldValue(short(5), flag);
            details.bComponentsOnOrder = AfxAtol(flag) != 0;
            found = true;
        }
        rs.Close();
    });
    return found;
}
