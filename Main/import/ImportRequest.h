#pragma once
// One import the controller is asked for: where its orders come from, the type they are imported
// as and the run it belongs to. The type's table keeps the source as one text told apart by its
// first character; a request says which kind it is.
#include "Platform/Afx/String.h"

class CImportTypeRecord;

// The order types the controller treats apart.
enum : int {
    kTypeNative = 0,
    kTypeEbay = 1,
    kTypeAmazonMP = 2,
    kTypeAmazonSC = 3,
    kTypePlayTrade = 4,
    kTypeRomanCart = 5,
    kTypeNativeFtp = 6,
    kTypeEBid = 7,
    kTypeOsCommerce = 8,
    kTypeStorefront = 9,
    kTypeCubeCart = 10,
    kTypeInterspire = 11,
    kTypeEdirectory = 12,
    kTypeXCart = 13,
    // Order types that are known but have no importer: a file of theirs imports nothing, without
    // the "unknown type" line.
    kTypeNoImporterFirst = 14,
    kTypeNoImporterSecond = 15,
    kTypeLast = 15,
};

// The FTP type, and the channel file types whose shops leave their exports (a RomanCart one is a
// zip) on an FTP server: a "#" record in their file field is fetched over FTP, then imported by the
// type's own importer.
bool FetchesOverFtp(int orderType);

enum class ImportSourceKind {
    // A file on this machine.
    FilePath,
    // "#" and the settings of a fetch: the FTP server's for the FTP type, the marketplace's for
    // eBay and Amazon Seller Central. Of any other order type such a text is a path.
    FetchRecord,
    // "!" and a comma list of order numbers, which the native importer copies from another site's
    // database. Only moving orders between sites gives it that database: the controller looks for
    // a file of that name, as for a path, and hands the text to the importer unchanged.
    OrderNumbers,
    // The storefront's orders come from its own database: there is no file at all.
    StorefrontDatabase,
};

struct ImportSource {
    ImportSourceKind kind = ImportSourceKind::FilePath;
    // As the type's file field holds it, its first character included: the fetch, the run log and
    // the importers take it so.
    CString text;

    // The kind of a type's file field; the order type decides whether a "#" text is fetched.
    static ImportSource OfTypeFile(const CString& file, int orderType);
    static ImportSource Path(const CString& path);

    // A path or a list of order numbers: the run waits for a file of that name.
    bool NamesLocalFile() const;
    // The file as a log line may name it: a "#" record holds a scrambled password, so it is never
    // written out.
    CString LoggedName() const;
};

struct ImportRequest {
    ImportSource source;
    int orderType = kTypeNative;
    // Appended to the type's own option names; 0 or below: the plain names.
    long settingsNumber = -1;
    // Stored with each new order (sSalesName): the type's name, or the site for a report the
    // scheduler imports itself.
    CString salesName;
    // The file was fetched for this import: it goes after a good import and is kept under a dated
    // name after a failed one.
    bool fetched = false;
    // The type's row in the table; -1 when the import has none.
    int listRow = -1;
    // "Name [Order type]", the key a task names its type by.
    CString typeKey;
    CString site;
    // The type's file field as the table holds it, kept when a fetch replaces the source: the
    // orders that name no connection of their own are stored with it.
    CString connectionRecord{};

    // The type in the table's row, its source read from its file field.
    static ImportRequest OfType(const CImportTypeRecord& record, int row, const CString& site);
    // The same import, of the file a fetch brought.
    ImportRequest OfFetchedFile(const CString& path) const;

    // Whether the import reads a file: every source but the storefront's database.
    bool ReadsFile() const { return source.kind != ImportSourceKind::StorefrontDatabase; }
};
