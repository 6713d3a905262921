#pragma once
// RomanCart order exports: a zip of three "|"-separated files, taken by their place in the
// archive: the orders, their lines and their custom fields (extra fields, each a name and a
// value). Every orders row is one order with an invoice and a delivery customer. The lines and
// custom fields are read first and kept by order number, so that each order is written with its
// lines and custom values in its one transaction.
#include "Main/channels/ChannelFileImport.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CRomanCartImport : public CChannelFileImport {
public:
    explicit CRomanCartImport(const OrderImporterValues& values);

    static ChannelImportParameters ImportParameters();
    static constexpr int kOrderType = 5;
    static constexpr long kChannel = 5;
    // The custom value column of the first extra field name of a site, numbered per import type.
    static constexpr const char* kFirstColumnSetting = "RomanCartCustomNum";

    // The file's records into joined, one line each but for the line ends inside quoted fields,
    // which the reader takes as one field. False after a reported failure; records that cannot be
    // whole are logged and counted in removed.
    static bool JoinRecords(const CString& path, const CString& joined, long& removed);

protected:
    // Unpacks the zip, keeps the lines and custom fields and leaves the orders file for the frame.
    bool PrepareWorkFile(const CString& copy, const CString& second) override;
    bool IsPaid() override;
    void FillCustomer(long type) override;
    void FillOrder() override;
    bool WriteLines(long orderSeq) override;
    void FillTotals() override;
    void CleanFields() override;
    // Lines and custom fields of orders the orders file does not hold: each order logged, the file
    // not whole.
    void FinishRecords() override;

private:
    // The place of a file in the archive.
    enum FilePlace : int { kOrdersFile, kLinesFile, kCustomFile, kFiles };
    // Rows by order number, each the header's fields packed into one string (a field's length,
    // then its bytes), so that a large file is held once and compactly.
    using KeptRows = std::map<CString, std::vector<std::string>>;
    // A file of the archive, joined and rewritten to its header; its rows by order number (the
    // first field). False when the file could not be read.
    bool ReadKeptFile(FilePlace place, const CString& path, const CString& folder, KeptRows& rows);
    // The file's header names one of the place's columns besides the order number.
    bool IsFileOfPlace(FilePlace place, const CString& path, const CString& entry);
    // Each custom field of the order into the column its name has, or gets, in the site's table.
    bool WriteCustomFields(long orderSeq);
    bool IsDeliveryAddressGiven() const;

    KeptRows m_Lines;
    KeptRows m_CustomFields;
    // The order numbers of the orders file's records.
    std::set<CString> m_OrdersRead;
    long m_nFirstColumn = 1;

    // The order being written, in pence.
    struct Amounts {
        bool paid = false;
        bool sent = false;
        // The rate its lines' VAT is taken out at; 0: none.
        double lineRate = 0;
        long items = 0;
    };
    Amounts m_Order;
};
