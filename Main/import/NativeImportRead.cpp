/*
 * Turns an import file into FileOrder records: the file is first rewritten into the native layout,
 * then read order by order. The fields of the current order live in members that the steps read
 * and change, so their sequence matters.
 */
#include "Common/Database/WOCustom.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/import/DelimitedFileReader.h"
#include "Main/import/NativeImport.h"
#include "Main/import/NativeImportColumns.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Win/ScratchFolder.h"

bool CNativeImport::ReadFileOrders(std::vector<FileOrder>& orders) {
    bool read = false;
    // The result turns true only after the last order; an early return leaves it false. Orders are
    // appended to whatever the caller's vector already holds.
    RunReported(kNativeImportTitle, [&] {
        SetErrorStep(-4);
        CScratchFolder scratch("_dwd");
        CString rewritten;
        CDelimitedFileReader reader('"', true, FileDelimiter(), true);
        if (!RewriteIntoNativeLayout(scratch, rewritten) || rewritten.IsEmpty() ||
            !reader.Open(rewritten, 0, false))
            return;
        const long columns = reader.GetHeaderCount();
        if (columns != kNativeColumns && columns != kPinnacleColumns)
            return;
        m_nColumns = static_cast<int>(columns);
        long removed = 0;
        long refused = 0;
        m_bReaderAtEnd = false;
        m_bHaveNextField = false;
        // The same steps ImportOrder takes before it writes, so that names, numbers and lines come
        // out as the order would be stored.
        while (ReadOrder(reader, removed)) {
            if (RefuseOrder(refused))
                continue;
            CleanFields();
            if (ImportFormat == kFormatPayPal && !PaymentReceived())
                continue;
            FileOrder order;
            FillOrderSlots(-1, -1);
            order.orderID = m_arrOrder[kOrderOrderID];
            order.salesNum = m_arrOrder[kOrderSalesNum];
            // Names are built before the custom values are copied, since ShopInvoiceName and
            // ShopDeliveryName empty the Storefront Online custom columns they use.
            order.invoiceName = InvoiceName();
            order.deliveryName = DeliveryName(order.invoiceName);
            if (ImportFormat != kFormatPinnacleCart)
                for (int i = 0; i < kCustomValueCount; ++i)
                    order.customValues.push_back(Field(kColCustom1 + i));
            // A non-zero discount counts as a line of its own: with two items it adds three.
            if (AfxAtof(Field(kColDiscount)) != 0)
                ++order.lines;
            // Must precede the count: an EKM Powershop order holds its items in one field, as in
            // "A:B", until they are spread.
            ReworkShopItems();
            for (int item = 0; PrepareLine(item); ++item)
                ++order.lines;
            orders.push_back(std::move(order));
        }
        reader.Close();
        read = true;
    });
    return read;
}
