#pragma once
// The two settings of the stock code, under the order-processing key.
struct StockSettings {
    // "OtherProductHoldsStock": at exactly 1 a stock update matches only products whose stock is counted.
    long nProductHoldsStock = 0;
    // "OtherOptionsStockInBatchesOnReport": reorder levels rounded up to whole stock packs.
    bool bStockInBatches = true;

    bool OnlyStockControlled() const { return nProductHoldsStock == 1; }

    static StockSettings Read();
};
