#include "Common/Orders/OrderNumbering.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Files/LockFile.h"
#include "Common/Settings/LogFile.h"
#include "Common/Files/NamedMutex.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/System.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr const char* kOrderNumberingTitle = "WendleHelper Error";
constexpr const char* kDigits = "0123456789";
constexpr int kMaxCandidates = 10000;
// Long enough for another program of this PC to sit out its own wait on another PC's record.
constexpr DWORD kAllocationMutexWaitMs = 2 * kLockRecordRetries * kLockRecordPauseMs;

// Decimal addition on the digit texts, so that a counter of any width neither overflows nor
// loses digits.
std::string AddDecimal(const std::string& digits, unsigned long step) {
    std::string addend = std::to_string(step);
    std::string sum;
    int carry = 0;
    auto a = digits.rbegin();
    auto b = addend.rbegin();
    while (a != digits.rend() || b != addend.rend() || carry) {
        int value = carry;
        if (a != digits.rend())
            value += *a++ - '0';
        if (b != addend.rend())
            value += *b++ - '0';
        sum.insert(sum.begin(), static_cast<char>('0' + value % 10));
        carry = value / 10;
    }
    sum.erase(0, std::min(sum.find_first_not_of('0'), sum.size() - 1));
    return sum;
}

bool IsUsedByOrder(CDBAccess& database, const CString& number) {
    // A failed query reads as no order.
    return OrdersHoldingNumber(database, number) > 0;
}

} // namespace

long OrdersHoldingNumber(CDBAccess& database, const CString& number) {
    return database.QueryLong("select count(*) from [TOrder] where sInvoiceNumber = ? or sSalesNum = ?",
                              {number.str(), number.str()});
}

CString NextInvoiceNumber(const CString& counter, bool useStep) {
    long step = 1;
    if (useStep) {
        // A step below 1 would hand the same number out again, or an older one.
        step = std::max(1L, CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\FNKD", "InvoiceSeqInc", 1));
    }
    const std::string& text = counter.str();
    const size_t firstDigit = std::min(text.find_first_of(kDigits), text.size());
    const std::string tail = text.substr(firstDigit);
    std::string number =
        AddDecimal(tail.substr(0, tail.find_first_not_of(kDigits)), static_cast<unsigned long>(step));
    if (number.size() < tail.size())
        number.insert(0, tail.size() - number.size(), '0');
    return CString(text.substr(0, firstDigit) + number);
}

CString AllocationOwnerText(const CString& computerName) {
    CString owner = computerName;
    owner.MakeLower();
    // Computer names come in capitals, so a name with a letter never equals its small form; '*' is
    // never part of a computer name.
    if (owner == computerName)
        owner = "*" + CutText(computerName, MAX_COMPUTERNAME_LENGTH - 1);
    return owner;
}

bool TakeAllocationLock(CNamedMutex& programsOfThisPC, CLockFile& lockFile, const CString& folder,
                        const CString& record) {
    if (!programsOfThisPC.Lock(kAllocationMutexWaitMs))
        return false;
    lockFile.SetSlotText(AllocationOwnerText(GetThisComputerName()));
    int status = lockFile.SyncSlot(folder, record, false, false, false);
    for (int retry = 0; status == CLockFile::kSyncKeyHeld && retry < kLockRecordRetries; ++retry) {
        Sleep(kLockRecordPauseMs);
        status = lockFile.SyncSlot(folder, record, false, false, false);
    }
    if (status == CLockFile::kSyncKeyHeld || status == CLockFile::kSyncNotOpened ||
        status == CLockFile::kSyncFileFull) {
        // No slot of ours is in the file: the release when the object goes must not open it again
        // (an unreachable folder would cost another wait).
        lockFile.SetFolder("");
    }
    return status == CLockFile::kSyncDone;
}

CString AllocateNextId(CDBAccess* database, const CString& counter, bool invoice, bool useCompanyRecord,
                       const CString& lockFolder, bool keepGiven) {
    CString number = counter;
    RunReported(kOrderNumberingTitle, [&] {
        SetErrorStep(-1);
        // Declared before the lock file so that the slot is given up before the next program of
        // this PC may take the same record under the same owner.
        CNamedMutex programsOfThisPC(kAllocationMutexName);
        CLockFile lockFile(kOrderLockFileName, 30, 20);
        std::unique_ptr<CDBAccess> own;
        if (!database) {
            own = std::make_unique<CDBAccess>(true);
            database = own.get();
        }
        const char* field = invoice ? "sInvoiceID" : "sProductID";
        bool companyRecord = false;
        if (useCompanyRecord) {
            SetErrorStep(-2);
            companyRecord = TakeAllocationLock(programsOfThisPC, lockFile, lockFolder, kCompanyLockRecord);
            if (!companyRecord) {
                CString line;
                line.Format("The next %s was checked against the orders only: the lock record \"%s\" could "
                            "not be taken",
                            invoice ? "invoice number" : "product id", kCompanyLockRecord);
                if (!lockFile.GetHolder().IsEmpty())
                    line += " (held by " + lockFile.GetHolder() + ")";
                g_Log.AddLine(line);
                g_Log.WriteFileLine(line, true);
            }
        }
        CString stored;
        if (companyRecord) {
            SetErrorStep(-3);
            CString sql;
            sql.Format("select %s from [TCompany]", field);
            stored = QueryValueText(*database, sql);
            if (!stored.IsEmpty() && !keepGiven)
                number = stored;
        }
        SetErrorStep(-4);
        for (int candidate = 0; candidate < kMaxCandidates && IsUsedByOrder(*database, number); ++candidate)
            number = NextInvoiceNumber(number, invoice);
        if (companyRecord) {
            SetErrorStep(-5);
            // The record keeps the next number to hand out: the one handed out now is taken even
            // before an order uses it. A push keeps the caller's counter as it is.
            const CString next = keepGiven ? number : NextInvoiceNumber(number, invoice);
            if (next != stored) {
                CString sql;
                sql.Format("update [TCompany] set %s = '%s'", field, EscapeSqlQuotes(next));
                database->Execute(sql);
            }
        }
    });
    return number;
}
