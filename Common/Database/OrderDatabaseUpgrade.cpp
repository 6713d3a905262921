#include "Common/Database/OrderDatabaseUpgrade.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderColours.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/ProductVersionTable.h"
#include "Common/Database/SiteSession.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Win/System.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {

constexpr const char* kOrderDatabaseUpgradeTitle = "WendleHelper Error";

// Level 23 writes its counters into the row of TCompany when there is one, else makes that row.
enum class Condition { Always, NoCompanyRow, CompanyRow };

struct LevelStatement {
    CString sql;
    bool reported = false; // a failure shows the database's error; otherwise it passes in silence
    Condition when = Condition::Always;
};

struct UpgradeLevel {
    int level;
    std::vector<LevelStatement> statements;
};

constexpr const char* kProductMainCreate =
    "CREATE TABLE %s (nID long,sSKU varchar(255),sEAN varchar(50),dWeight double,sType varchar(100),"
    "dCostPrice double,sBinLocation varchar(100),bUseStockControl short,nCurrentStock long,"
    "nReorderStockLvl long,nOutOfStockLvl long,sSupplier varchar(255),sNotes memo)";
constexpr const char* kProductMinorCreate =
    "CREATE TABLE %s (sTitle varchar(255),sDescription memo,dPrice double,dShipCost double,dVATRate double,"
    "sCurrency varchar(10),nSellingPlatform short,sBrand varchar(100),sManufacturer varchar(100),"
    "sProductType varchar(100),sCondition varchar(50),sImage1 memo,sImage2 memo,sImage3 memo,sImage4 memo,"
    "sImage5 memo,sSearchTerms memo,sWebPage memo,sCategory varchar(200),sSellingFormat varchar(100),"
    "sDuration varchar(50),sAvailability varchar(100),dOriginalPrice double,sShippingDest varchar(100),"
    "ASIN varchar(100),sCustVal1 memo,sCustVal2 memo,sCustVal3 memo,sCustVal4 memo,sCustVal5 memo,"
    "sCustVal6 memo,sCustVal7 memo,sCustVal8 memo,sCustVal9 memo,sCustVal10 memo,sCustVal11 memo,"
    "sCustVal12 memo,sCustVal13 memo,sCustVal14 memo,sCustVal15 memo,sCustVal16 memo,sCustVal17 memo,"
    "sCustVal18 memo,sCustVal19 memo,sCustVal20 memo,nSubID long,nID long)";

CString Fill(const char* format, const char* table) {
    CString sql;
    sql.Format(format, table);
    return sql;
}

std::vector<UpgradeLevel> BuildLevels() {
    return {
        {1,
         {{"ALTER TABLE TOrder ADD bEmailSent Bit"},
          {"ALTER TABLE TOrder ADD bEmailFeedback Bit"},
          {"ALTER TABLE TOrder ADD bEmailExtra1 Bit"},
          {"ALTER TABLE TOrder ADD bEmailExtra2 Bit"}}},
        {2, {{"ALTER TABLE TCustomer ADD sFax varchar(50)"}, {"ALTER TABLE TCompany ADD sFax varchar(50)"}}},
        {3, {{"ALTER TABLE TOrder ADD sImportDate varchar(50)"}, {"ALTER TABLE TOrder ADD nOrderType int"}}},
        {4, {{Fill(kProductMainCreate, "TProductMain")}, {Fill(kProductMinorCreate, "TProductMinor")}}},
        {5,
         {{"ALTER TABLE TProductMain ADD nState int"},
          {"ALTER TABLE TProductMinor ADD nSiteStock long"},
          {"ALTER TABLE TProductMinor ADD nState int"}}},
        {6, {{"ALTER TABLE TProductMain ADD dShipCostPrice double"}}},
        {7,
         {{"ALTER TABLE TText ADD sCheckField varchar(50)"},
          {"ALTER TABLE TText ADD sCheckValue varchar(255)"}}},
        {8,
         {{"ALTER TABLE TProductMain ADD sCorvex varchar(30) ,sAmazon_mp varchar(30),sAmazon_sc varchar(30),"
           "sCube_cart varchar(30),sEbay varchar(30),sEbid varchar(30),sFennick varchar(30),"
           "sOscommerce varchar(30),sPlaytrade varchar(30),sRoman_cart varchar(30)"}}},
        {9, {{"ALTER TABLE TProductMain ADD sEdirectory varchar(30),sInterspire varchar(30)"}}},
        {10, {{"ALTER TABLE TOrder ALTER COLUMN sShippingInstructions TEXT(255)"}}},
        {11,
         {{"ALTER TABLE TOrder ADD sOrderChangeDate varchar(50)"},
          {"ALTER TABLE TOrder ADD sInvoicePrintDate varchar(50)"},
          {"ALTER TABLE TOrder ADD sPackingListPrintDate varchar(50)"}}},
        {12,
         {{"ALTER TABLE TProductMain ADD sSupplier2 varchar(255), sSupplier3 varchar(255), sXCart "
           "varchar(30)"}}},
        {13,
         {{"ALTER TABLE TOrder ADD dTotalPaid double"},
          {"UPDATE TOrder SET dTotalPaid = dGrandTotal WHERE sPaymentDate <> ''", true},
          {"UPDATE TOrder SET dTotalPaid = 0.0 WHERE sPaymentDate = '' OR IsNull(sPaymentDate)", true}}},
        {14, {{"ALTER TABLE TCustomer ADD sCode varchar(50),sNotes memo"}}},
        {15, {{"ALTER TABLE TOrderLine ALTER COLUMN sItemTitle memo"}}},
        {16,
         {{"ALTER TABLE TOrder ADD sPurchaseOrderPrintDate varchar(50), nPurchaseOrderStatus long"},
          {"ALTER TABLE TOrder ADD dOriginalGrandTotal double"},
          {"UPDATE TOrder SET dOriginalGrandTotal = dGrandTotal", true}}},
        {17,
         {{"ALTER TABLE TProductMain ADD bUseStockDays short, nLeadTimeDays long, nReorderDays long, "
           "nStockCalcMode long, nStockCalcDays long, nStockPackSize long, bAddLeadTime short, nMinimumLevel "
           "long"},
          {"UPDATE TProductMain SET bUseStockDays = 0, nLeadTimeDays = 0, nReorderDays = 0, nStockCalcMode = "
           "0, "
           "nStockCalcDays = 0, nStockPackSize = 1, bAddLeadTime = 0, nMinimumLevel = 0"}}},
        {18,
         {{"ALTER TABLE TOrderLine ADD sTransID varchar(50)"},
          {"UPDATE TOrder INNER JOIN TOrderLine ON TOrder.nOrderSeq = TOrderLine.nOrderSeq SET "
           "TOrderLine.sTransID "
           "= TOrder.sTransactionID"}}},
        {19,
         {{"ALTER TABLE TProductMain ADD nSellPackSize long"},
          {"UPDATE TProductMain SET nSellPackSize = 1"}}},
        {20,
         {{"ALTER TABLE TOrder ALTER COLUMN sFeedbackLeft varchar(255)"},
          {"ALTER TABLE TOrder ALTER COLUMN sFeedbackReceived varchar(255)"}}},
        {21,
         {{"ALTER TABLE TOrder ADD sSalesName varchar(50)"},
          {"UPDATE TOrder SET sSalesName = sSalesSource"}}},
        {22,
         {{"ALTER TABLE TProductMain ADD sComponentID varchar(255), sComponentQty varchar(255), "
           "bComponentsOnOrder "
           "short"}}},
        // Counters a database has already are its own: only empty ones get their first value, and
        // the product code has no blank in front.
        {23,
         {{"ALTER TABLE TCompany ADD sInvoiceID varchar(50), sProductID varchar(50)"},
          {"INSERT INTO TCompany (sInvoiceID, sProductID) VALUES ('00000001', 'SKU000001') ", false,
           Condition::NoCompanyRow},
          {"UPDATE TCompany SET sInvoiceID = '00000001' WHERE sInvoiceID Is Null OR sInvoiceID = ''", false,
           Condition::CompanyRow},
          {"UPDATE TCompany SET sProductID = 'SKU000001' WHERE sProductID Is Null OR sProductID = ''", false,
           Condition::CompanyRow}}},
        {24,
         {{"ALTER TABLE TOrder ADD sCourier varchar(50), sTrackingID varchar(100), sTrackingInfo "
           "varchar(100), "
           "nConnectID long"},
          {"CREATE TABLE TConnect (nID long, nConnectID long, sConnect memo)"}}},
        // A run cut short between its import and its order steps leaves the orders here for the
        // next run.
        {25, {{"CREATE TABLE TOrderStepsWaiting (nOrderSeq long, sImportType varchar(255), nRuns long)"}}},
        // Orders hold the colour value; earlier builds gave some the key of a colour (the import's
        // colour step, the order processor), which painted them black. A number that is no
        // colour's value but some colour's key was such a key.
        {26,
         {{"UPDATE TOrder SET nColourSeq = (SELECT MIN(TColour.nRGB) FROM TColour WHERE TColour.nColourSeq = "
           "TOrder.nColourSeq) WHERE nColourSeq IN (SELECT nColourSeq FROM TColour) AND nColourSeq NOT IN "
           "(SELECT nRGB FROM TColour WHERE nRGB IS NOT NULL)",
           true}}},
        // The copies of a move under way; see TMovedOrders in the schema.
        {27, {{"CREATE TABLE TMovedOrders (nOrderSeq long, sMove varchar(255), nSourceOrderSeq long)"}}},
        // The stock each order took; the orders stored before it are marked, and move stock by their
        // lines as they always did.
        {28,
         {{"ALTER TABLE TOrder ADD bStockNotRecorded short"},
          {"UPDATE TOrder SET bStockNotRecorded = 1"},
          {"CREATE TABLE TOrderStock (nOrderSeq long, nProductSeq long, nSubID long, nQty long, bGivenBack "
           "short)"}}},
    };
}

const std::vector<UpgradeLevel>& Levels() {
    static const std::vector<UpgradeLevel> levels = BuildLevels();
    return levels;
}

bool ChangesSchema(const CString& sql) {
    CString first = sql.Left(6);
    return first.CompareNoCase("ALTER ") == 0 || first.CompareNoCase("CREATE") == 0;
}

// Runs one level. A statement that adds to the schema may fail when what it adds is there already,
// so the level is judged by what the database holds afterwards; a data statement must succeed.
// Empty when the level did its work, else what went wrong, for the report.
CString RunLevel(CDBAccess& database, const UpgradeLevel& level) {
    CString failed;
    std::optional<bool> companyRow;
    for (const LevelStatement& statement : level.statements) {
        if (statement.when != Condition::Always) {
            if (!companyRow)
                companyRow = database.QueryLong("SELECT ID from TCompany") >= 0;
            if (*companyRow != (statement.when == Condition::CompanyRow))
                continue;
        }
        bool ok = database.Execute(statement.sql, !statement.reported);
        if (!ok && !ChangesSchema(statement.sql))
            failed += "The statement <" + statement.sql + "> failed.\n";
    }
    CStringArray missing = FindMissingOrderColumns(database, level.level, level.level);
    if (missing.GetSize() > 0) {
        CString names;
        for (int i = 0; i < missing.GetSize(); ++i)
            names += (i ? ", " : "") + missing[i];
        failed += "The database lacks " + names + ".\n";
    }
    return failed;
}

void ReportFailedLevel(int level, const CString& failed) {
    CString text;
    text.Format("Unable to bring the order database to level %d.\n\n%s\nThe upgrade will be tried again "
                "the next time the database is opened.",
                level, failed);
    ReportFailureText(text, kOrderDatabaseUpgradeTitle);
}

bool IsSelfContained(const CString& path) {
    // Bytes 18 and 19 of a SQLite file are 2 in write-ahead mode, 1 with a rollback journal.
    std::ifstream in(path.GetString(), std::ios::binary);
    char header[20] = {};
    if (!in.read(header, sizeof header))
        return false;
    std::error_code error;
    return header[18] == 1 && header[19] == 1 &&
           !std::filesystem::exists(std::string(path.GetString()) + "-wal", error);
}

// The master database tool runs the levels without the pause: nothing else uses its new file yet.
void RunUpgrade(bool pauseAfterwards) {
    RunReported(kOrderDatabaseUpgradeTitle, [&] {
        SetErrorStep(-326);
        CProductVersionTable versionTable;
        int stored = versionTable.GetVersion(CProductVersionTable::kOrderSchemaProduct, 0);
        if (stored >= kOrderDatabaseLevel)
            return;

        std::optional<CDBAccess> database;
        if (stored == 0) {
            // A level that cannot be read also comes back as 0; running every level then would
            // overwrite what the data fixes wrote long ago. The read has been reported already.
            database.emplace(false, CString(), true);
            CString rows;
            if (!database->QueryValue(CString("SELECT COUNT(*) FROM ") + CProductVersionTable::kTableName,
                                      rows, true))
                return;
        }

        for (const UpgradeLevel& level : Levels()) {
            if (stored >= level.level)
                continue;
            if (!database)
                database.emplace(false, CString(), true);
            CString failed = RunLevel(*database, level);
            if (!failed.IsEmpty()) {
                ReportFailedLevel(level.level, failed);
                break;
            }
            // Each level is kept as it is done, so that a later failure does not run its data
            // fixes again over data that has changed since.
            versionTable.SetVersion(CProductVersionTable::kOrderSchemaProduct, level.level);
        }
        if (database)
            EnsureOrderIndexes(*database);
        // Below the current level some level has always run by now.
        database.reset();
        if (pauseAfterwards)
            Sleep(kUpgradePauseMs);
    });
}

} // namespace

void EnsureOrderIndexes(CDBAccess& database) {
    struct IndexedColumn {
        const char* table;
        const char* column;
    };
    // TProductMinor.nSubID: a stock change and a new product's details go by it, for every line an
    // import writes.
    static constexpr IndexedColumn kIndexed[] = {
        {"TOrder", "nOrderSeq"},         {"TOrder", "sSalesNum"},
        {"TOrderLine", "nOrderLineSeq"}, {"TOrderLine", "nOrderSeq"},
        {"TCustomer", "nCustSeq"},       {"TCustomer", "sBuyerID"},
        {"TCustomValues", "nOrderSeq"},  {"TProductMain", "nID"},
        {"TProductMain", "sSKU"},        {"TProductMain", "sEbay"},
        {"TProductMain", "sAmazon_mp"},  {"TProductMain", "sAmazon_sc"},
        {"TProductMain", "sPlaytrade"},  {"TProductMain", "sFennick"},
        {"TProductMain", "sRoman_cart"}, {"TProductMain", "sEbid"},
        {"TProductMain", "sOscommerce"}, {"TProductMain", "sCorvex"},
        {"TProductMain", "sCube_cart"},  {"TProductMain", "sInterspire"},
        {"TProductMain", "sEdirectory"}, {"TProductMain", "sXCart"},
        {"TProductMinor", "nID"},        {"TProductMinor", "sTitle"},
        {"TOrderLine", "nProductSeq"},   {"TOrderStepsWaiting", "nOrderSeq"},
        {"TProductMinor", "nSubID"},     {"TMovedOrders", "sMove"},
        {"TOrderStock", "nOrderSeq"},
    };
    for (const IndexedColumn& indexed : kIndexed) {
        CString sql;
        sql.Format("CREATE INDEX IX_%s_%s ON %s (%s)", indexed.table, indexed.column, indexed.table,
                   indexed.column);
        // Fails when the index is there already (or the column is not): either way nothing to do.
        database.Execute(sql, true);
    }
}

void UpgradeOrderDatabase() {
    RunUpgrade(true);
}

bool MakeMasterOrderDatabase(const CString& path) {
    bool made = false;
    CSiteSession master;
    master.SetDSNBaseName(CString(kSiteDSNPrefix) + "_Master");
    CString dsn;
    dsn.Format("%s%d", master.GetDSNBaseName(), GetStorefrontVersion());
    RunReported(kOrderDatabaseUpgradeTitle, [&] {
        SetErrorStep(-326);
        // A journal left beside an old file would be taken for part of the new one.
        if (WaitForFile(path, 1, 0))
            return ReportFailureText("The master order database <" + path + "> exists already.",
                                     kOrderDatabaseUpgradeTitle);
        CreateFolderPath(path, true);
        // SQLite makes a database of an empty file.
        if (!WriteFileText(path, CString()) || !CreateAccessDSN(dsn, path, "Master order database"))
            return ReportFailureText("Unable to make the master order database <" + path + ">.",
                                     kOrderDatabaseUpgradeTitle);
        // The upgrade and the version table open default connections.
        CSiteSession::ScopedCurrent current(master);
        {
            CDBAccess database(false, CString(), true);
            if (!CreateBaseOrderTables(database))
                return ReportFailureText("Unable to create the tables of the master order database.",
                                         kOrderDatabaseUpgradeTitle);
        }
        RunUpgrade(false);
        CString problem;
        {
            // Every new site starts with the named highlight colours, so colour actions have
            // colours to set.
            CDBAccess database(false, CString(), true);
            for (size_t place = 0; place < kDefaultHighlightColours.size(); ++place)
                if (!database.ExecuteBound("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (?, ?, ?)",
                                           {static_cast<long long>(place),
                                            static_cast<long long>(kDefaultHighlightColours[place].rgb),
                                            std::string(kDefaultHighlightColours[place].name)}))
                    problem = "The highlight colours of the master order database could not be written.";
        }
        {
            CProductVersionTable versionTable;
            CDBAccess database(false, CString(), true);
            int level = versionTable.GetVersion(CProductVersionTable::kOrderSchemaProduct, 0);
            CStringArray missing = FindMissingOrderColumns(database, 0, kOrderDatabaseLevel);
            if (level != kOrderDatabaseLevel || missing.GetSize() > 0)
                problem.Format("The master order database stopped at level %d, %d columns missing.", level,
                               static_cast<int>(missing.GetSize()));
        }
        {
            // With no other connection open, leaving write-ahead mode folds the journal into the
            // file, and a copy of the file is then the whole database.
            CDBAccess database(false, CString(), true);
            if (database.IsOpen())
                database.GetDatabase().ExecuteSQL("PRAGMA journal_mode = DELETE");
        }
        if (problem.IsEmpty() && !IsSelfContained(path))
            problem = "The master order database is still in write-ahead mode.";
        if (!problem.IsEmpty())
            return ReportFailureText(problem, kOrderDatabaseUpgradeTitle);
        made = true;
    });
    RemoveUserDataSource(dsn);
    return made;
}
