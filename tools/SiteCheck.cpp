// vq_check <env-folder> <orders-file> [--expect-all] [--expect-processed]
// Checks the current site's order database against a native order file: the database is sound,
// every order of the file that is stored is stored once and whole (its lines, both customers, its
// custom values); with --expect-all every order of the file is there, with --expect-processed each
// has been through its order steps (paid, addresses formatted, printed, coloured when still unpaid).
// <env-folder> is a sandbox whose env.sh names the program folder, settings store and ODBC
// configuration; without one the environment is taken as it is. One line per failure, then "orders stored: N
// of M". Exit 0 when every check passes, 1 when any fails, 2 on bad use.
#include "Common/Database/DBAccess.h"
#include "Common/Database/FNKDAddress.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Main/catalog/AddressRules.h"
#include "Main/import/NativeImport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Some settings live under keys named by this version, so it has to be the one they were written
// under.
constexpr int kStorefrontVersion = 30;

int Usage() {
    std::fprintf(stderr, "usage: vq_check <env-folder> <orders-file> [--expect-all] [--expect-processed]\n");
    return 2;
}

// The lines "export NAME='value'" of a sandbox's env.sh, with the shell's '\'' for a quote.
bool LoadEnvironment(const std::string& folder) {
    // Must run before anything reads the settings or opens a data source, since both are found
    // through these variables.
    std::ifstream file(folder + "/env.sh");
    if (!file)
        return true;
    std::string line;
    while (std::getline(file, line)) {
        const std::string prefix = "export ";
        if (line.rfind(prefix, 0) != 0)
            continue;
        // The first equals sign ends the name; later ones belong to the value.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(prefix.size(), equals - prefix.size());
        std::string value;
        bool quoted = false;
        // Quotes switch quoting on and off and are dropped; outside them a backslash takes the
        // next character as it is. So 'it'\''s' closes after "it", adds a plain quote, opens again
        // and gives it's.
        for (size_t i = equals + 1; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '\'')
                quoted = !quoted;
            else if (c == '\\' && !quoted && i + 1 < line.size())
                value += line[++i];
            else
                value += c;
        }
        // Each line is read on its own, so a value that runs over a line break ends up here too.
        // Variables from earlier lines are already set by then.
        if (quoted) {
            std::fprintf(stderr, "vq_check: %s/env.sh: unbalanced quote in %s\n", folder.c_str(),
                         name.c_str());
            return false;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    return true;
}

// One row of TOrder. seq leads to the order's lines and custom values, invoiceSeq and deliverySeq
// to its customers. LoadStored fills the members by position, so their order has to follow the
// columns of its SELECT.
struct StoredOrder {
    long seq = 0;
    long invoiceSeq = -1;
    long deliverySeq = -1;
    long paymentStatus = 0;
    long colourSeq = 0;
    long invoiceStatus = 0;
    long packingListStatus = 0;
};

// Empty text counts as 0, and so does text that does not begin with a number.
long Number(const CString& text) {
    return text.IsEmpty() ? 0 : std::atol(text.GetString());
}

// Compares the orders of a file with what the site holds. Run reads the tables once into maps
// keyed by sequence number, then looks up each file order there instead of querying for it. The
// maps are never cleared, so an object is good for one Run: a second would add every order again
// and find it stored twice. Orders on the site that the file lacks are not reported.
class CSiteCheck {
public:
    CSiteCheck(CDBAccess& db, bool expectAll, bool expectProcessed)
        : m_db(db), m_bExpectAll(expectAll), m_bExpectProcessed(expectProcessed) {}

    bool Run(const std::vector<CNativeImport::FileOrder>& fileOrders);
    int Failures() const { return m_nFailures; }

private:
    // Counts and prints a failure but stops nothing, so one run shows as many as it can. An empty
    // orderID marks a failure of the site as a whole.
    void Fail(const CString& orderID, const std::string& text) {
        ++m_nFailures;
        if (orderID.IsEmpty())
            std::printf("%s\n", text.c_str());
        else
            std::printf("order %s: %s\n", orderID.GetString(), text.c_str());
    }
    bool Rows(const char* sql, std::vector<CStringArray>& rows) {
        if (m_db.QueryRowsBound(sql, {}, rows))
            return true;
        Fail(CString(), std::string("cannot read the site database: ") + sql);
        return false;
    }
    bool LoadStored();
    void CheckWhole(const CNativeImport::FileOrder& order, const StoredOrder& stored);
    void CheckProcessed(const CNativeImport::FileOrder& order, const StoredOrder& stored);
    // The customers the order steps' address rules would still change, by their role's rules.
    void FindUnformattedCustomers(CAddressRules::Role role, const char* column);

    // Held by reference: the database has to outlive this object.
    CDBAccess& m_db;
    bool m_bExpectAll;
    bool m_bExpectProcessed;
    int m_nFailures = 0;
    // A multimap, because an order ID stored more than once is one of the things to find; a map
    // would keep the first and hide the rest.
    std::multimap<CString, StoredOrder> m_orders;
    std::map<long, long> m_lineCounts;
    std::map<long, CString> m_customerNames;
    // All rows of an order are kept, so that a second one can be reported.
    std::map<long, std::vector<CStringArray>> m_customValues;
    std::set<long> m_unformatted;
};

bool CSiteCheck::LoadStored() {
    std::vector<CStringArray> rows;
    if (!Rows("SELECT sOrderID, nOrderSeq, nInvoiceSeq, nDeliverySeq, nPaymentStatus, nColourSeq, "
              "nInvoiceStatus, nPackingListStatus FROM TOrder",
              rows))
        return false;
    for (const CStringArray& row : rows) {
        StoredOrder order{Number(row[1]), Number(row[2]), Number(row[3]), Number(row[4]),
                          Number(row[5]), Number(row[6]), Number(row[7])};
        m_orders.emplace(row[0], order);
    }
    // An order without lines gets no row from the GROUP BY; CheckWhole reads its absence as 0.
    if (!Rows("SELECT nOrderSeq, COUNT(*) FROM TOrderLine GROUP BY nOrderSeq", rows))
        return false;
    for (const CStringArray& row : rows)
        m_lineCounts[Number(row[0])] = Number(row[1]);
    if (!Rows("SELECT nCustSeq, sName FROM TCustomer", rows))
        return false;
    for (const CStringArray& row : rows)
        m_customerNames[Number(row[0])] = row[1];
    // The sequence number comes first, so value C1 is at index 1 of a row, C2 at index 2 and so
    // on.
    CString columns = "nOrderSeq";
    for (int i = 1; i <= kCustomValueCount; ++i)
        columns.AppendFormat(", C%d", i);
    if (!Rows("SELECT " + columns + " FROM TCustomValues", rows))
        return false;
    for (const CStringArray& row : rows)
        m_customValues[Number(row[0])].push_back(row);
    if (m_bExpectProcessed) {
        FindUnformattedCustomers(CAddressRules::Delivery, "nDeliverySeq");
        FindUnformattedCustomers(CAddressRules::Invoice, "nInvoiceSeq");
    }
    return true;
}

// Runs the address rules over customers that should already be formatted: one they would still
// change has missed the step. CheckProcessed looks the results up by customer number.
void CSiteCheck::FindUnformattedCustomers(CAddressRules::Role role, const char* column) {
    CAddressRules rules;
    rules.LoadRules();
    CFNKDAddress customers(&m_db.GetDatabase());
    // A customer in both roles ends with the invoice rules, as the order step leaves it.
    customers.m_strFilter.Format(role == CAddressRules::Delivery
                                     ? "nCustSeq IN (SELECT nDeliverySeq FROM TOrder) AND "
                                       "nCustSeq NOT IN (SELECT nInvoiceSeq FROM TOrder)"
                                     : "nCustSeq IN (SELECT %s FROM TOrder)",
                                 column);
    customers.Open();
    if (!customers.IsOpen()) {
        Fail(CString(), "cannot read the customers");
        return;
    }
    for (; !customers.IsEOF(); customers.MoveNext()) {
        const long seq = customers.m_nCustSeq;
        if (rules.FormatCustomer(customers, role))
            m_unformatted.insert(seq);
    }
    customers.Close();
}

// Called for every stored copy of an order, so a doubled order can report the same fault once for
// each copy.
void CSiteCheck::CheckWhole(const CNativeImport::FileOrder& order, const StoredOrder& stored) {
    const auto lines = m_lineCounts.find(stored.seq);
    const long lineCount = lines == m_lineCounts.end() ? 0 : lines->second;
    if (lineCount != order.lines)
        Fail(order.orderID,
             "has " + std::to_string(lineCount) + " lines, the file gives it " + std::to_string(order.lines));
    const struct {
        const char* role;
        long seq;
        const CString& name;
    } customers[] = {{"invoice", stored.invoiceSeq, order.invoiceName},
                     {"delivery", stored.deliverySeq, order.deliveryName}};
    for (const auto& customer : customers) {
        const auto found = m_customerNames.find(customer.seq);
        if (found == m_customerNames.end())
            Fail(order.orderID, std::string("its ") + customer.role + " customer is missing");
        // Formatting addresses may re-case a name; nothing else changes it.
        else if (found->second.CompareNoCase(customer.name) != 0)
            Fail(order.orderID, std::string("its ") + customer.role + " customer is \"" +
                                    found->second.GetString() + "\", the file gives \"" +
                                    customer.name.GetString() + "\"");
    }
    // An order whose values are all empty may do without a row; one with any value may not.
    bool anyValue = false;
    for (const CString& value : order.customValues)
        anyValue = anyValue || !value.IsEmpty();
    const auto values = m_customValues.find(stored.seq);
    const size_t rows = values == m_customValues.end() ? 0 : values->second.size();
    if (rows > 1) {
        Fail(order.orderID, "has " + std::to_string(rows) + " rows of custom values");
    } else if (rows == 0) {
        if (anyValue)
            Fail(order.orderID, "its custom values are missing");
    } else {
        const CStringArray& row = values->second.front();
        for (int i = 0; i < kCustomValueCount; ++i) {
            // Values the file does not give count as empty. If it gives three, any column after C3
            // must be empty as well.
            const CString expected =
                i < static_cast<int>(order.customValues.size()) ? order.customValues[i] : CString();
            if (row[i + 1] != expected)
                Fail(order.orderID, "custom value " + std::to_string(i + 1) + " is \"" +
                                        row[i + 1].GetString() + "\", the file gives \"" +
                                        expected.GetString() + "\"");
        }
    }
}

void CSiteCheck::CheckProcessed(const CNativeImport::FileOrder& order, const StoredOrder& stored) {
    if (stored.paymentStatus != 10)
        Fail(order.orderID, "not marked paid (payment status " + std::to_string(stored.paymentStatus) + ")");
    // The colour step colours only orders still unpaid; a paid order keeps the colour it had. An
    // order holds the colour value: -1 is none, 0 is black.
    if (stored.paymentStatus != 10 && stored.colourSeq < 0)
        Fail(order.orderID, "no colour set");
    // One report is enough, even when both customers are unformatted.
    for (long seq : {stored.invoiceSeq, stored.deliverySeq})
        if (m_unformatted.count(seq)) {
            Fail(order.orderID, "addresses not formatted");
            break;
        }
    // Either document counts as printed; the failure needs both to be missing.
    if (stored.invoiceStatus <= 0 && stored.packingListStatus <= 0)
        Fail(order.orderID, "never printed");
}

bool CSiteCheck::Run(const std::vector<CNativeImport::FileOrder>& fileOrders) {
    CString integrity;
    // SQLite answers a single "ok" for a sound database, otherwise a description of the damage.
    // The order checks still go on after a failure here.
    if (!m_db.QueryValue("PRAGMA integrity_check", integrity) || integrity != "ok")
        Fail(CString(),
             std::string("integrity check: ") + (integrity.IsEmpty() ? "failed" : integrity.GetString()));
    // Without the tables there is nothing to compare, so the closing count is not printed either.
    if (!LoadStored())
        return false;
    // Counts order IDs, not copies, while the total counts every entry of the file. With A, A and
    // B in the file and only A on the site, the line says 1 of 3.
    size_t stored = 0;
    std::set<CString> seen;
    for (const CNativeImport::FileOrder& order : fileOrders) {
        // A repeated ID is reported and then skipped, so its stored order is checked against the
        // first entry only.
        if (!seen.insert(order.orderID).second) {
            Fail(order.orderID, "is in the file twice");
            continue;
        }
        const auto [first, last] = m_orders.equal_range(order.orderID);
        const size_t copies = static_cast<size_t>(std::distance(first, last));
        if (copies == 0) {
            if (m_bExpectAll)
                Fail(order.orderID, "not stored");
            continue;
        }
        ++stored;
        if (copies > 1)
            Fail(order.orderID, "stored " + std::to_string(copies) + " times");
        for (auto it = first; it != last; ++it) {
            CheckWhole(order, it->second);
            if (m_bExpectProcessed)
                CheckProcessed(order, it->second);
        }
    }
    std::printf("orders stored: %zu of %zu\n", stored, fileOrders.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    bool expectAll = false;
    bool expectProcessed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--expect-all")
            expectAll = true;
        else if (argument == "--expect-processed")
            expectProcessed = true;
        else if (argument.rfind("--", 0) == 0)
            return Usage();
        else
            positional.push_back(argument);
    }
    if (positional.size() != 2)
        return Usage();
    if (!LoadEnvironment(positional[0]))
        return 2;
    // Tells an unreadable file apart from one in the wrong format, and does so before any database
    // is opened.
    std::ifstream probe(positional[1]);
    if (!probe) {
        std::fprintf(stderr, "vq_check: cannot read %s\n", positional[1].c_str());
        return 1;
    }

    SetStorefrontVersion(kStorefrontVersion, true);
    // Nothing here waits for a person: a message goes to the log and takes its default.
    g_Log.SetSilent(true);
    // The same default as the main program's settings loader takes, so both fall back to the same
    // site.
    const CString site = CRegistryKey().ReadString(RegKeyOrderProcessing, CString(), "Last Site", "Website1");
    CSiteSession session = MakeSiteSession(site);
    const bool dataSource = session.EnsureSiteDSN();
    // Declared before db, so it is undone after db is gone: locals are destroyed in reverse order.
    CSiteSession::ScopedCurrent current(session);
    CDBAccess db(session, true);
    if (!dataSource || !db.IsOpen()) {
        std::fprintf(stderr, "vq_check: the order database of [%s] could not be opened\n", site.GetString());
        return 1;
    }

    std::vector<CNativeImport::FileOrder> fileOrders;
    // Only used to read the file into fileOrders; no import is started. The money sign is the one
    // the sample order files are written with.
    CNativeImport reader(false, "GBP", 0, 0, site, false, false, CString(), CString(positional[1].c_str()),
                         false, false, 20.0, false, nullptr, nullptr, false, "\xC2\xA3", false, false, &db);
    if (!reader.ReadFileOrders(fileOrders)) {
        std::fprintf(stderr, "vq_check: %s is not a native order file\n", positional[1].c_str());
        return 1;
    }
    CSiteCheck check(db, expectAll, expectProcessed);
    if (!check.Run(fileOrders))
        return 1;
    // The number of failures is not itself the exit code: a process passes on only the low eight
    // bits, so 256 failures would look like success.
    return check.Failures() == 0 ? 0 : 1;
}
