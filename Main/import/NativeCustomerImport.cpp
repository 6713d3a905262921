#include "Main/import/NativeCustomerImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/import/FileImportSteps.h"
#include "Main/import/NativeImport.h"

namespace {

const ErrorTitle kNativeCustomerImportTitle("Native Customer Import Base");
// The rewrite and the rows are the base's steps, reported under its title.
const ErrorTitle kCustomerImportBaseTitle("Customer Import Base");
// The system's own channel, as the native order importer has it.
constexpr long kNativeCustomerChannel = 4;
constexpr int kTypeField = 14;

} // namespace

CNativeCustomerImport::CNativeCustomerImport(const CString& fileName, bool overwriteExisting,
                                             bool updateExisting)
    : CCustomerImport(fileName, overwriteExisting, updateExisting, kNativeCustomerChannel) {}

long CNativeCustomerImport::Import(CString& customerIds, const CString& kind, CDBAccess* database) {
    long count = 0;
    RunReported(kNativeCustomerImportTitle, [&] {
        // Only its customer writer is used: every other setting stays empty.
        CString lastInvoice;
        long newProducts = 0;
        CNativeImport writer(false, CString(), 0, 0, CString(), false, false, CString(), CString(), false,
                             m_bOverwriteExisting, 0.0, true, &lastInvoice, &newProducts, false, CString(),
                             false, false, database);
        const CString defaultType = kind == "Supplier" ? "2" : "0";
        const RowFileLayout layout{kCustomerFileHeading, "ID", kind, kCustomerImportBaseTitle, true};
        const long rows = ImportFileRows(m_strFileName, layout, [&](const CStringArray& row) {
            m_arrRecord.Copy(row);
            CString& type = m_arrRecord[kTypeField];
            if (type != "0" && type != "1" && type != "2")
                type = defaultType;
            // The writer binds its values: an apostrophe is stored as it is.
            long custSeq = -1;
            writer.WriteCustomerFromRow(m_arrRecord, m_bOverwriteExisting, m_bUpdateExisting, custSeq);
            if (custSeq != -1)
                AddToCommaList(customerIds, FormatLongText(custSeq));
            ++count;
        });
        if (rows < 0)
            count = 0;
    });
    return count;
}
