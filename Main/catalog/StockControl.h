#pragma once
// The stock side of the product definition: lowering (or, with negative quantities, raising) the
// stock of an order line's product and of the products it is made of. Each line is read and
// written under the database's write lock (the caller's open transaction, else a short one of its
// own), so two programs changing one product's stock at once lose nothing.
#include "Main/catalog/StockSettings.h"
#include "Platform/Afx/String.h"

#include <vector>

class CDBAccess;
class CStockAnswers;

// One stock change of one product row: amount units taken (negative: given back).
struct StockMove {
    long productId = 0;
    long subId = 0;
    long amount = 0;
};

// The title every product operation reports its failures under.
inline constexpr char kProductDefnTitle[] = "Product Defn";

class CStockControl {
public:
    // log: each step writes a run-log line. remembered: the rows an import's look-ups found so far,
    // kept up to date by the writes (may be null).
    CStockControl(CDBAccess& database, bool log, const StockSettings& settings = StockSettings::Read(),
                  CStockAnswers* remembered = nullptr);

    // The nSellingPlatform whose row an order of the channel draws on first; 0, the default row, for
    // channels without one.
    static int SellingPlatformOfChannel(long channel);

    // productId -1: the product is found by its SKU, else by its title. The amount taken is
    // quantity x factor, for components times their quantities along the chain. Returns the
    // products that reached their out-of-stock level, joined by commas, each once.
    CString UpdateStockForOrderLine(long productId, const CString& sku, const CString& title, long factor,
                                    long channel, long quantity);
    // The last UpdateStockForOrderLine changed nothing because a step failed (reported already).
    // Inside the caller's transaction the lines before stay changed: the caller rolls back.
    bool Failed() const { return m_bFailed; }

    // Writes the stock of one product row from the values read with it: the platform's site stock
    // covers the amount first, the rest comes from the current stock. Returns the product number
    // when the new current stock is at or below the out-of-stock level, else empty. A stored site
    // stock (siteStockStored) that does not move is left unwritten.
    CString AdjustStock(long quantity, long factor, long siteStock, long currentStock, long outOfStockLevel,
                        long productId, long subId, const CString& sku, bool siteStockStored);

    // Every stock change from now on is added to moves (null: none kept). Planning, nothing is
    // written: moves says what the calls would change.
    void Collect(std::vector<StockMove>* moves, bool planOnly = false) {
        m_pMoves = moves;
        m_bPlanOnly = planOnly;
    }

    // Takes amount units (negative: gives them back) from one product row as it is stored now, as
    // AdjustStock does. Returns the product number when it reached its out-of-stock level. Not
    // collected: the caller knows the move. A product or row gone since changes nothing.
    CString MoveRowStock(long productId, long subId, long amount);

    // Moves the current stock of a product by a signed amount in one statement (a product file's
    // signed stock figure, added stock).
    bool AddToCurrentStock(long productId, long amount);

private:
    CString UpdateLine(long productId, const CString& sku, const CString& title, long factor, long channel,
                       long quantity, std::vector<long>& path);

    CDBAccess& m_db;
    bool m_bLog;
    StockSettings m_settings;
    CStockAnswers* m_pRemembered = nullptr;
    // A statement failed: the line's own transaction is rolled back.
    bool m_bFailed = false;
    std::vector<StockMove>* m_pMoves = nullptr;
    bool m_bPlanOnly = false;
};
