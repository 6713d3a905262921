#pragma once
// Invoice numbers and product ids: texts of a prefix and a zero-padded number, handed out past
// every number that an order already uses, optionally from one counter in the site's company
// record that all programs and PCs of an installation share.
#include "Common/Files/SiteSlotFiles.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

class CDBAccess;
class CLockFile;
class CNamedMutex;

// The successor of a counter: the prefix is everything before the first digit, the tail the rest;
// the tail's leading number grows by the step and is written back zero-padded to the tail's width
// (trailing non-digits of the tail are dropped, a number that outgrows the width gets longer).
// useStep: the step is the setting "InvoiceSeqInc" (at least 1), otherwise 1.
CString NextInvoiceNumber(const CString& counter, bool useStep);

// The orders of the site, deleted ones included, whose invoice or sales number is this text; -1
// when the query failed.
long OrdersHoldingNumber(CDBAccess& database, const CString& number);

// The first number from the start on that no order uses as invoice or sales number.
// invoice: sInvoiceID and the configured step, else sProductID and step 1.
// useCompanyRecord: under the lock record "COMPANY" of LDODR in lockFolder, the start is the stored
// counter (unless keepGiven or none is stored) and the counter stored afterwards is the one after
// the number handed out, so that no other program gets it; keepGiven only pushes the caller's
// counter (or the first free one after it) into the record. When the lock cannot be had the
// company record is left alone and only the orders are checked.
// database: the site's open database, or none to open the current site's for the call.
CString AllocateNextId(CDBAccess* database, const CString& counter, bool invoice, bool useCompanyRecord,
                       const CString& lockFolder, bool keepGiven);

inline constexpr const char* kCompanyLockRecord = "COMPANY";
inline constexpr int kLockRecordRetries = 30;
inline constexpr DWORD kLockRecordPauseMs = 1000;
// One queue for every allocation record of this PC: their slots in the lock file carry the same
// owner, and taking one record drops the owner's slots for the others.
inline constexpr const char* kAllocationMutexName = "VQALLOCATE";

// The owner text of the allocation slots of the PC with this name. The main program holds the
// orders its user edits under the bare computer name, and a take or a release drops every slot of
// its owner but the one taken: under an owner text of their own, allocations never drop an order
// slot of this PC, and the main program of this PC waits for them as for another PC. Fits the
// owner field (15 characters) and stays one text per PC.
CString AllocationOwnerText(const CString& computerName);

// Takes a record of the order-edit lock file for an allocation, under this PC's
// AllocationOwnerText. The file tells owners apart by that text only, so the programs of this PC
// first queue on one named mutex for all such records (their slots would otherwise count as one
// owner's and drop each other). While another PC holds the record, pauses and asks again up to
// kLockRecordRetries times. True when both are held; both are let go when the objects go.
bool TakeAllocationLock(CNamedMutex& programsOfThisPC, CLockFile& lockFile, const CString& folder,
                        const CString& record);
