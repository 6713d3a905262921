/*
 * Turns a table row into an import request, settling the source kind from the order type and the
 * file field's first character, and derives from it the request for a file that a fetch brought.
 */
#include "Main/import/ImportRequest.h"

#include "Main/import/ImportTypeRecord.h"

bool FetchesOverFtp(int orderType) {
    return orderType == kTypeNativeFtp || orderType == kTypeEBid || orderType == kTypeOsCommerce ||
           orderType == kTypeEdirectory || orderType == kTypeRomanCart || orderType == kTypePlayTrade ||
           orderType == kTypeInterspire || orderType == kTypeXCart;
}

// The storefront test comes first, so its text is not looked at. With "#abc", kTypeEbay gives
// FetchRecord but kTypeNative stays a FilePath; an empty field is a FilePath too.
ImportSource ImportSource::OfTypeFile(const CString& file, int orderType) {
    ImportSource source = Path(file);
    if (orderType == kTypeStorefront)
        source.kind = ImportSourceKind::StorefrontDatabase;
    else if (file.Left(1) == "#" &&
             (orderType == kTypeEbay || orderType == kTypeAmazonSC || FetchesOverFtp(orderType)))
        source.kind = ImportSourceKind::FetchRecord;
    else if (file.Left(1) == "!")
        source.kind = ImportSourceKind::OrderNumbers;
    return source;
}

ImportSource ImportSource::Path(const CString& path) {
    return ImportSource{ImportSourceKind::FilePath, path};
}

bool ImportSource::NamesLocalFile() const {
    return kind == ImportSourceKind::FilePath || kind == ImportSourceKind::OrderNumbers;
}

ImportRequest ImportRequest::OfType(const CImportTypeRecord& record, int row, const CString& site) {
    ImportRequest request;
    request.source = ImportSource::OfTypeFile(record.m_sFile, record.m_nOrderType);
    request.orderType = record.m_nOrderType;
    request.settingsNumber = record.m_nSettingsNumber;
    request.salesName = record.m_sName;
    request.listRow = row;
    request.typeKey = ImportTypeKey(record);
    request.site = site;
    request.connectionRecord = record.m_sFile;
    return request;
}

ImportRequest ImportRequest::OfFetchedFile(const CString& path) const {
    ImportRequest fetchedFile = *this;
    // Path, not OfTypeFile: the fetched name is a path whatever its first character.
    // connectionRecord keeps the table's text.
    fetchedFile.source = ImportSource::Path(path);
    fetchedFile.fetched = true;
    return fetchedFile;
}

CString ImportSource::LoggedName() const {
    CString start = text;
    // Trimmed on a copy, so a record behind leading blanks is still recognised while other text is
    // returned unchanged.
    start.TrimLeft();
    if (start.Left(2) == "#[")
        return "(a remote-file record, which this order type does not fetch)";
    return text;
}
