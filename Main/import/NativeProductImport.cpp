/*
 * Reads a product file row by row and passes each row to one CProductDefn shared by the whole run,
 * gathering the ids it gives back into the caller's comma list.
 */
#include "Main/import/NativeProductImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/catalog/ProductDefn.h"
#include "Main/import/FileImportSteps.h"

namespace {

const ErrorTitle kProductImportBaseTitle("Product Import Base");
// The system's own channel, as the native order importer has it.
constexpr long kNativeProductChannel = 4;

} // namespace

CNativeProductImport::CNativeProductImport(const CString& fileName, int importMode, bool saveFlag)
    : CProductImport(fileName, importMode, saveFlag, kNativeProductChannel) {}

// Returns -1 unless the lambda reaches its last statement; productIds may still have gained ids by
// then.
long CNativeProductImport::Import(CString& productIds, CDBAccess* database) {
    long count = -1;
    RunReported(kProductImportBaseTitle, [&] {
        CString autoSKU;
        CProductDefn product(&autoSKU, database, true);
        const RowFileLayout layout{kProductFileHeading, "SKU", "product", kProductImportBaseTitle};
        long saved = 0;
        const long rows = ImportFileRows(m_strFileName, layout, [&](const CStringArray& row) {
            m_arrRecord.Copy(row);
            // The product definitions bind their values: an apostrophe is saved as it is.
            long productId = -1;
            product.SaveImportRow(m_arrRecord, m_nImportMode, m_bSaveFlag, productId);
            if (productId != -1)
                AddToCommaList(productIds, FormatLongText(productId));
            // Rows that give no id count too: three rows, one leaving productId at -1, make 3 here
            // but add two ids.
            ++saved;
        });
        // A negative row result overrides the tally, whatever saved has reached.
        count = rows < 0 ? -1 : saved;
    });
    return count;
}
