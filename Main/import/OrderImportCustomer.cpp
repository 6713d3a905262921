/*
 * Writes an import's customers into TCustomer and hands back their keys. WriteCustomerFromFields
 * and WriteCustomerFromRow both fill the m_arrCustomer slots, choose matching by buyer ID alone
 * and call WriteCustomer. That works on a copy of the slots, finds or allocates the key, then
 * inserts, updates or leaves the record. Slot order holds it together: the column table, the
 * row-field table, the generated SQL and the bound values all follow it, so a change to one must
 * be made in the others.
 */
#include "Main/import/OrderImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/OrderImportShared.h"

namespace {

// The column and its length in characters, slot by slot.
struct CustomerColumn {
    const char* name;
    // WriteCustomer passes this to CutText before the value is looked up or bound.
    int maxBytes;
};
// Position i must mean the same field as m_arrCustomer[i]. WriteCustomer binds by position, so two
// swapped entries would store each text in the other's column without an SQL error.
constexpr CustomerColumn kCustomerColumns[kCustomerSlots] = {
    {"sName", kLongText},           {"sTel", kTrackingText},    {"sEmail", kLongText},
    {"sAddress1", kLongText},       {"sAddress2", kLongText},   {"sAddress3", kLongText},
    {"sAddress4", kLongText},       {"sCounty", kTrackingText}, {"sPostCode", kShortText},
    {"sCountry", kShortText},       {"sVATNumber", kShortText}, {"sBuyerID", kShortText},
    {"sCompany", kLongText},        {"sFax", kShortText},       {"sCode", kShortText},
    {"sNotes", kCustomerNotesText},
};

// The customer file row's fields in slot order (field 14 is the type, no slot).
constexpr int kRowFieldOfSlot[kCustomerSlots] = {0, 12, 13, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 11, 15, 16};
constexpr int kRowTypeField = 14;
// The field that slot 11, sBuyerID, is filled from. It is read again on its own so that the caller
// gets the text of the file, uncut and without the name put in place of an empty one.
constexpr int kRowBuyerIdField = 1;

// The columns of every slot, then the key and the type: a new customer.
CString InsertCustomerSql() {
    // Both lists grow in the same loop, so there is one mark for each column. Their trailing
    // commas are needed, because the key and type follow directly; nState and sArchive are
    // constants and take no mark.
    CString columns, marks;
    for (const CustomerColumn& column : kCustomerColumns) {
        columns += CString(column.name) + ",";
        marks += "?,";
    }
    return "insert into TCustomer (" + columns + "nCustSeq,nType,nState,sArchive) values (" + marks +
           "?,?,0,'')";
}

// Every slot's column, by the key.
CString UpdateCustomerSql() {
    // The comma goes before every column but the first. The key's mark comes last, which is why
    // WriteCustomer appends the key after the slots. The type is not among the assignments, so an
    // update keeps the stored one.
    CString assignments;
    for (const CustomerColumn& column : kCustomerColumns)
        assignments += CString(assignments.IsEmpty() ? "" : ", ") + column.name + " = ?";
    return "update TCustomer set " + assignments + " where nCustSeq = ?";
}

} // namespace

long COrderImport::WriteCustomer(long type) {
    CWriteScope scope(*this);
    // Takes the key only at the very end of the block, so each early return, for a missing key or
    // a failed statement, leaves -1.
    long result = -1;
    // Cleared on every call, since WriteCustomerFromRow reads it afterwards to tell a customer
    // left alone from one that was written.
    m_bCustomerLeft = false;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-5);
        // The values as written: the slots stay as the importer filled them.
        CString value[kCustomerSlots];
        for (int i = 0; i < kCustomerSlots; ++i)
            value[i] = m_arrCustomer[i];
        // Done before the cutting, so the name taken over is cut to the buyer ID's own limit. The
        // lookup and the stored column then use the same text.
        if (value[kCustBuyerID].IsEmpty())
            value[kCustBuyerID] = value[kCustName];
        // Both stay empty when only the buyer ID is to match; otherwise each question mark added
        // to the text needs its value pushed in the same order.
        CString condition;
        std::vector<CRecordset::Cell> conditionValues;
        if (!m_bMatchBuyerIdOnly) {
            // An address without its first line moves up; the lines it came from keep their text.
            if (value[kCustAddress1].IsEmpty()) {
                if (value[kCustAddress2].IsEmpty())
                    value[kCustAddress2] = value[kCustAddress3];
                value[kCustAddress1] = value[kCustAddress2];
            }
        }
        for (int i = 0; i < kCustomerSlots; ++i) {
            // Cutting comes before scrambling, so the limit applies to the plain text. Both must
            // come before the lookup, which compares buyer ID, address and postcode in the form in
            // which they are stored.
            value[i] = CutText(value[i], kCustomerColumns[i].maxBytes);
            if (i != kCustCountry)
                value[i] = ScrambledIfAsked(value[i]);
        }
        if (!m_bMatchBuyerIdOnly) {
            condition = " and nType = ? and sAddress1 = ? and sPostCode = ? ";
            conditionValues = {static_cast<long long>(type), value[kCustAddress1].str(),
                               value[kCustPostCode].str()};
            if (!m_bCustomersSameAddress) {
                // The company or name is compared whole, as the importer gave it.
                const bool byCompany = !m_arrCustomer[kCustCompany].IsEmpty();
                CString whole = byCompany ? m_arrCustomer[kCustCompany] : m_arrCustomer[kCustName];
                condition += CString("and ") + (byCompany ? "sCompany" : "sName") + " = ? ";
                conditionValues.push_back(ScrambledIfAsked(whole).str());
            }
        }
        // A unique customer is never looked for: each order gets customers of its own.
        const bool alwaysNew = !m_bMatchBuyerIdOnly && m_bUniqueCustomer;
        // Decides below between the insert and the other two outcomes. It starts true only when
        // the lookup is bypassed.
        bool isNew = alwaysNew;
        const long custSeq = alwaysNew ? AllocateId("TCustomer", "nCustSeq")
                                       : FindOrAllocateIdWhere("TCustomer", "sBuyerID", value[kCustBuyerID],
                                                               "nCustSeq", isNew, condition, conditionValues);
        if (custSeq == -1)
            return;
        // Slot order, then the key where the statement needs it.
        std::vector<CRecordset::Cell> values;
        for (int i = 0; i < kCustomerSlots; ++i)
            values.push_back(value[i].str());
        CString line;
        if (isNew) {
            // The key goes before the type, as in the column list of the insert. The update
            // further down takes the key alone, so the two cases cannot share these lines.
            values.push_back(static_cast<long long>(custSeq));
            values.push_back(static_cast<long long>(type));
            // Built once, on the first insert; that is enough because the column table is
            // constant.
            static const CString insert = InsertCustomerSql();
            if (!m_pDb->ExecuteBound(insert, values))
                return;
            if (m_bVerbose) {
                line.Format("New customer %s added", value[kCustBuyerID]);
                g_Log.AddLine(line);
            }
        } else if (m_bOverwriteExisting) {
            values.push_back(static_cast<long long>(custSeq));
            static const CString update = UpdateCustomerSql();
            if (!m_pDb->ExecuteBound(update, values))
                return;
            if (m_bVerbose) {
                line.Format("Existing customer %s updated", value[kCustBuyerID]);
                g_Log.AddLine(line);
            }
        } else {
            // Nothing is written here, yet the key of the existing record is still the result.
            m_bCustomerLeft = true;
            if (m_bVerbose) {
                line.Format("Customer %s ignored as already exists", value[kCustBuyerID]);
                g_Log.AddLine(line);
            }
        }
        result = custSeq;
    });
    return scope.Finish(result);
}

// Fills all sixteen slots, so nothing remains of the customer before. The parameters share one
// type: two swapped arguments would compile and end up in the wrong columns.
long COrderImport::WriteCustomerFromFields(
    long type, const CString& address1, const CString& address2, const CString& address3,
    const CString& address4, const CString& buyerID, const CString& company, const CString& country,
    const CString& county, const CString& email, const CString& fax, const CString& name, const CString& tel,
    const CString& postCode, const CString& vatNumber, const CString& code, const CString& notes) {
    long result = -1;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-22);
        m_arrCustomer[kCustAddress1] = address1;
        m_arrCustomer[kCustAddress2] = address2;
        m_arrCustomer[kCustAddress3] = address3;
        m_arrCustomer[kCustAddress4] = address4;
        m_arrCustomer[kCustBuyerID] = buyerID;
        m_arrCustomer[kCustCompany] = company;
        m_arrCustomer[kCustCountry] = country;
        m_arrCustomer[kCustCounty] = county;
        m_arrCustomer[kCustEmail] = email;
        m_arrCustomer[kCustFax] = fax;
        m_arrCustomer[kCustName] = name;
        m_arrCustomer[kCustTel] = tel;
        m_arrCustomer[kCustPostCode] = postCode;
        m_arrCustomer[kCustVATNumber] = vatNumber;
        m_arrCustomer[kCustCode] = code;
        m_arrCustomer[kCustNotes] = notes;
        // Must be set before the call: it makes WriteCustomer skip the moving up of address lines,
        // the extra conditions on type and address, and the path that gives each order a customer
        // of its own.
        m_bMatchBuyerIdOnly = true;
        result = WriteCustomer(type);
    });
    return result;
}

// Returns the row's buyer ID and gives the key through custSeq. That is -1 both when the write
// failed and when an existing customer was left alone, so the key by itself does not tell the two
// apart.
CString COrderImport::WriteCustomerFromRow(const CStringArray& row, bool overwrite, bool updateOnly,
                                           long& custSeq) {
    custSeq = -1;
    CString buyerID;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-23);
        // A short row reads as one with empty fields at its end.
        auto field = [&](int index) { return index < row.GetSize() ? row[index] : CString(); };
        for (int i = 0; i < kCustomerSlots; ++i)
            m_arrCustomer[i] = field(kRowFieldOfSlot[i]);
        m_bOverwriteExisting = overwrite;
        m_bUpdateOrdersOnly = updateOnly;
        m_bMatchBuyerIdOnly = true;
        custSeq = WriteCustomer(SlotCount(field(kRowTypeField)));
        if (m_bCustomerLeft)
            custSeq = -1;
        buyerID = field(kRowBuyerIdField);
    });
    return buyerID;
}
