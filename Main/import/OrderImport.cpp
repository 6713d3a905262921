#include "Main/import/OrderImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Orders/ValueTokens.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/ImportProductSeam.h"
#include "Main/import/OrderImportShared.h"
#include "Main/import/ProductAnswers.h"
#include "Main/import/WaitingOrderSteps.h"
#include "Platform/Afx/StopRequest.h"

#include <mutex>

namespace {

constexpr int kCountryCodeWidth = 4;
constexpr int kCountryNameWidth = 37;

struct ProcessValues {
    std::mutex lock;
    CString defaultCourier;
};

ProcessValues& Values() {
    static ProcessValues values;
    return values;
}

CString Padded(const CString& text, int width) {
    return CutText(text + CString(' ', width), width);
}

bool BuildsCountryTable(long channel) {
    return channel == 1 || channel == 2 || channel == 4 || channel == 12;
}

} // namespace

void SetImportDefaultCourier(const CString& courier) {
    std::lock_guard<std::mutex> hold(Values().lock);
    Values().defaultCourier = courier;
}

CString GetImportDefaultCourier() {
    std::lock_guard<std::mutex> hold(Values().lock);
    return Values().defaultCourier;
}

COrderImport::COrderImport(bool updateStockPaidOnly, const CString& importCurrency, long taxModel,
                           long settingsNumber, bool overwriteExisting, bool confirmEachOrder,
                           double vatPercentage, long channel, bool verbose, CString* lastInvoiceNumber,
                           long* newProductCount, bool updateOrdersOnly, bool createProducts,
                           bool updateStock, const CString& productSection, const CString& siteName,
                           bool splitVatPostage, CDBAccess* database)
    : m_bUpdateStockPaidOnly(updateStockPaidOnly), m_strImportCurrency(importCurrency), m_nTaxModel(taxModel),
      m_nSettingsNumber(settingsNumber), m_bOverwriteExisting(overwriteExisting),
      m_bConfirmEachOrder(confirmEachOrder), m_dVatPercentage(vatPercentage), m_nChannel(channel),
      m_bVerbose(verbose), m_pLastInvoiceNumber(lastInvoiceNumber), m_pNewProductCount(newProductCount),
      m_bUpdateOrdersOnly(updateOrdersOnly), m_bCreateProducts(createProducts), m_bUpdateStock(updateStock),
      m_strProductSection(productSection), m_strSiteName(siteName), m_bSplitVatPostage(splitVatPostage),
      m_pDb(database) {
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-1);
        CRegistryKey registry;
        if (!registry.ReadBool(RegKeyOrderProcessing, "\\FNKD", AppendNumber("SettingsUpgraded", channel),
                               false))
            m_nSettingsNumber = 0;
        m_arrOrder.SetSize(kOrderSlots);
        m_arrCustomer.SetSize(kCustomerSlots);
        m_arrOrderLine.SetSize(kLineSlots);
        m_arrCustomValues.SetSize(kCustomValueSlots);
        if (!m_pDb) {
            m_pDb = new CDBAccess();
            m_bOwnDb = true;
        }
        // A site that is at its level already never runs the upgrade again, so the indexes the
        // writers' look-ups need are made sure of here too.
        if (m_pDb->IsOpen())
            EnsureOrderIndexes(*m_pDb);
        if (BuildsCountryTable(channel)) {
            for (const CountryRow& row : CountryTable()) {
                m_strCountryCodes += "[" + Padded(row.code, kCountryCodeWidth) + "]";
                m_strCountryNames += Padded(row.name, kCountryNameWidth);
            }
        }
        m_bCustomersSameAddress =
            registry.ReadBool(RegKeyOrderProcessing, "", "OtherCustomersSameAddress", true);
        m_bUniqueCustomer = registry.ReadBool(RegKeyOrderProcessing, "", "OtherUniqueCustomer", true);
        if (m_strImportCurrency.IsEmpty())
            m_strImportCurrency = GetDefaultImportCurrency();
        m_bEncryptOnImport = registry.ReadBool(RegKeyOrderProcessing, "", "EncryptOnImport", false);
        m_stockSettings = StockSettings::Read();
        registry.WriteBool(RegKeyOrderProcessing, "", "EncryptOnImport", m_bEncryptOnImport);
    });
}

COrderImport::~COrderImport() {
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-2);
        // An order left open is not whole: it goes.
        if (IsOrderOpen())
            EndOrder(false);
        StoreIdCounters();
        if (m_bOwnDb)
            delete m_pDb;
        m_pDb = nullptr;
    });
}

long COrderImport::SetChannel(long channel) {
    SetErrorStep(-17);
    long previous = m_nChannel;
    m_nChannel = channel;
    return previous;
}

const CString& COrderImport::AddImportedOrder(long orderSeq) {
    SetErrorStep(-18);
    CString number;
    number.Format("%ld", orderSeq);
    if (!m_strImportedOrders.IsEmpty())
        m_strImportedOrders += ",";
    m_strImportedOrders += number;
    return m_strImportedOrders;
}

bool COrderImport::KeepImportedOrder(long orderSeq) {
    if (!m_strStepsTypeKey.IsEmpty() && IsOrderOpen()) {
        bool recorded = false;
        RunReported(kOrderImportTitle, [&] {
            SetErrorStep(-18);
            recorded = RecordOrderAwaitingSteps(*m_pDb, orderSeq, m_strStepsTypeKey);
        });
        // Kept without its record, the order could miss its steps for good.
        if (!recorded) {
            EndOrder(false);
            return false;
        }
    }
    if (!EndOrder(true))
        return false;
    AddImportedOrder(orderSeq);
    return true;
}

CString COrderImport::TakeImportedOrders() {
    CString orders = m_strImportedOrders;
    m_strImportedOrders.Empty();
    m_strProductLinks.Empty();
    m_strStockUpdated.Empty();
    // A new import: the counters are read afresh, the products asked again.
    StoreIdCounters();
    m_idCounters.clear();
    if (m_pProductAnswers)
        m_pProductAnswers->Clear();
    m_stockSettings = StockSettings::Read();
    return orders;
}

CString COrderImport::TakeStockUpdatedProducts() {
    CString products = m_strStockUpdated;
    m_strStockUpdated.Empty();
    return products;
}

bool COrderImport::IsOrderOpen() const {
    return m_pDb && m_pDb->IsOpen() && m_pDb->GetDatabase().IsTransactionPending();
}

bool COrderImport::StopBeforeOrder(const CString& orderKey) {
    if (m_bStopped)
        return true;
    if (IsOrderOpen() || !afx::PollStopRequest())
        return false;
    m_bStopped = true;
    CString line;
    line.Format("The import stopped before order %s: it and the orders after it are left for the next run",
                orderKey.GetString());
    g_Log.AddLine(line);
    return true;
}

bool COrderImport::BeginOrder() {
    bool begun = false;
    RunReported(kOrderImportTitle, [&] {
        if (!m_pDb || !m_pDb->IsOpen() || IsOrderOpen())
            return;
        m_bConnectionStored = false;
        begun = m_pDb->GetDatabase().BeginWriteTrans();
        m_bNoOtherWriter = false;
        if (!begun || !m_pDb->GetDatabase().IsSQLite())
            return;
        // SQLite counts the commits of every other connection: while the count stands still,
        // nobody else has taken an id since this import's last order, and the counters need no
        // probe.
        const long version = m_pDb->QueryLong("PRAGMA data_version", {});
        m_bNoOtherWriter = version != -1 && version == m_nDataVersion;
        m_nDataVersion = version;
    });
    // Another program may have changed the products since the last order.
    if (!m_bNoOtherWriter && m_pProductAnswers)
        m_pProductAnswers->Clear();
    return begun;
}

bool COrderImport::EndOrder(bool keep) {
    return FinishOrder(keep, false);
}

bool COrderImport::FinishOrder(bool keep, bool storeCounters) {
    if (!IsOrderOpen())
        return false;
    // Stored while the write lock is still held, and whether or not the order stays, but in an
    // import only every few orders: each store is a settings write, and a counter left behind by
    // a crash costs the next import no more than probes past the ids the database holds.
    if (storeCounters || ++m_nOrdersSinceCounterStore >= kOrdersPerCounterStore) {
        RunReported(kOrderImportTitle, [&] { StoreIdCounters(); });
        m_nOrdersSinceCounterStore = 0;
    }
    bool kept = false;
    if (keep) {
        kept = RunReported(kOrderImportTitle, [&] { m_pDb->GetDatabase().CommitTrans(); });
    }
    if (!kept) {
        RunReported(kOrderImportTitle, [&] { m_pDb->GetDatabase().Rollback(); });
        // A product the order added is gone again.
        if (m_pProductAnswers)
            m_pProductAnswers->Clear();
        if (m_bConnectionStored)
            ClearConnectionNameCache();
    }
    m_bConnectionStored = false;
    m_heldOrder = HeldOrder();
    return kept;
}

CProductAnswers* COrderImport::RememberedProducts() {
    // Only inside an order, where the write lock keeps other programs out, on SQLite, whose commit
    // count tells whether they wrote between orders; and never while the import changes products
    // that are there.
    const bool may = IsOrderOpen() && m_pDb->GetDatabase().IsSQLite() && UsesDefaultImportProductSeam() &&
                     !(m_bCreateProducts && m_bOverwriteProductDetails);
    if (!may) {
        m_pProductAnswers.reset();
        return nullptr;
    }
    if (!m_pProductAnswers)
        m_pProductAnswers = std::make_unique<CProductAnswers>();
    return m_pProductAnswers.get();
}

long COrderImport::AllocateId(const CString& table, const CString& idColumn) {
    IdCounter& counter = m_idCounters[idColumn.str()];
    long candidate = -1;
    if (counter.known && m_bNoOtherWriter && IsOrderOpen() && counter.last < kLastId) {
        // The run started above every id of the table and no other connection has committed
        // since: every id above the last one handed out is free.
        candidate = counter.last + 1;
    } else {
        // The counter is the user's, shared by every site, and may stand anywhere: below ids the
        // table holds (orders moved away and back, a database from another machine, settings
        // restored, another user's imports), with gaps above it, or above them all. The run goes
        // on above both it and the table's highest id, so that each id after it, counted on
        // without a look, is free too. One query.
        long from = counter.known
                        ? counter.last
                        : CRegistryKey().ReadLong(RegKeyOrderProcessing, kCounterSubkey, idColumn, 0);
        CString sql;
        sql.Format("select coalesce(max(%s), 0) from %s", idColumn, table);
        const long highest = m_pDb->QueryLong(sql, {});
        // Not read: no id can be told free.
        if (highest < 0)
            return -1;
        if (from < highest)
            from = highest;
        // A counter at the end of what a counter can hold is not followed; the table's own ids are.
        if (from >= kLastId)
            from = highest;
        if (from >= kLastId) {
            CString line;
            line.Format("No new row written to %s: it holds the highest number a row can have, %ld", table,
                        kLastId);
            g_Log.AddLine(line);
            g_Log.WriteFileLine(line, true);
            return -1;
        }
        candidate = from + 1;
    }
    counter.last = candidate;
    counter.known = true;
    counter.toStore = true;
    if (!IsOrderOpen()) {
        StoreIdCounters();
        counter.known = false;
    }
    return candidate;
}

void COrderImport::StoreIdCounters() {
    CRegistryKey registry;
    for (auto& [name, counter] : m_idCounters) {
        if (counter.toStore)
            registry.WriteLong(RegKeyOrderProcessing, kCounterSubkey, name.c_str(), counter.last);
        counter.toStore = false;
    }
}

long COrderImport::FindOrAllocateId(const CString& table, const CString& keyColumn, const CString& key,
                                    const CString& idColumn, bool& isNew, const CString& extraCondition) {
    return FindOrAllocateIdWhere(table, keyColumn, key, idColumn, isNew, extraCondition, {});
}

long COrderImport::FindOrAllocateIdWhere(const CString& table, const CString& keyColumn, const CString& key,
                                         const CString& idColumn, bool& isNew, const CString& condition,
                                         const std::vector<CRecordset::Cell>& conditionValues) {
    long id = -1;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-8);
        CString sql;
        sql.Format("select %s from %s where %s = ? ", idColumn, table, keyColumn);
        std::vector<CRecordset::Cell> values{key.str()};
        values.insert(values.end(), conditionValues.begin(), conditionValues.end());
        long found = m_pDb->QueryLong(sql + condition, values);
        if (found != -1) {
            id = found;
            return;
        }
        id = AllocateId(table, idColumn);
        isNew = id != -1;
    });
    return id;
}

long COrderImport::FindOrderSeqBySalesNum(const CString& salesNum) {
    long orderSeq = -1;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-14);
        orderSeq = m_pDb->QueryLong("select nOrderSeq from TOrder where sSalesNum = ?",
                                    {CutText(ScrambledIfAsked(salesNum), kShortText).str()});
    });
    return orderSeq;
}

namespace {
// Fifty characters each, every one of its own class, no two neighbours alike (a run of one letter
// must not come out as a run). They never change: stored texts are compared with texts
// scrambled later.
constexpr const char* kLowerTable = "kemubcrdlsbqgbcnchcrnbsdhusbsmbhbrejnerdsjrvfdsugl";
constexpr const char* kUpperTable = "DRWCSBTGPVRNYKOSOLJHZFWYHCSJQPKXOJTCDQNFYKEPNBVCYR";
constexpr const char* kDigitTable = "95979714710497465075291703423671276842684656321230";
} // namespace

void COrderImport::ScrambleImportText(CString& text) {
    CString scrambled = text;
    for (int i = 0; i < text.GetLength(); ++i) {
        const int c = static_cast<unsigned char>(text.GetAt(i));
        if (c >= 'a' && c <= 'z')
            scrambled.SetAt(i, kLowerTable[(i + 'z' - c) % 50]);
        else if (c >= 'A' && c <= 'Z')
            scrambled.SetAt(i, kUpperTable[(i + 'Z' - c) % 50]);
        else if (c >= '0' && c <= '9')
            scrambled.SetAt(i, kDigitTable[(i + '9' - c) % 50]);
    }
    text = scrambled;
}

CString COrderImport::ScrambledIfAsked(const CString& text) const {
    if (!m_bEncryptOnImport)
        return text;
    CString scrambled = text;
    ScrambleImportText(scrambled);
    return scrambled;
}
