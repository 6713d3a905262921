#include "Main/import/ImportRequest.h"

#include "Main/import/ImportTypeRecord.h"

#include <gtest/gtest.h>

namespace {

// A type's file field, as the table stores it, is one text: its first character and the order
// type say which kind of source it is. Odd rows found later are added here.
TEST(ImportRequestTest, TheTypeFileTellsItsKindByItsFirstCharacterAndOrderType) {
    using Kind = ImportSourceKind;
    struct Case {
        const char* file;
        int orderType;
        Kind kind;
    };
    const Case cases[] = {
        {"/data/in/orders.csv", kTypeNative, Kind::FilePath},
        {"C:\\Orders\\ebay.csv", kTypeEbay, Kind::FilePath},
        {"", kTypeNative, Kind::FilePath},
        // The settings of a fetch, for the types that fetch.
        {"#[1][127.0.0.1][1][orders]", kTypeNativeFtp, Kind::FetchRecord},
        {"#[3][4][user][token][7][0][0]", kTypeEbay, Kind::FetchRecord},
        {"#[seller][market]", kTypeAmazonSC, Kind::FetchRecord},
        // The channel files that shops leave on an FTP server.
        {"#[1][127.0.0.1][1][orders]", kTypeEBid, Kind::FetchRecord},
        {"#[1][127.0.0.1][1][orders]", kTypeOsCommerce, Kind::FetchRecord},
        {"#[1][127.0.0.1][1][orders]", kTypeEdirectory, Kind::FetchRecord},
        {"#[1][127.0.0.1][1][orders]", kTypeRomanCart, Kind::FetchRecord},
        {"#[1][127.0.0.1][1][orders]", kTypePlayTrade, Kind::FetchRecord},
        {"#[1][127.0.0.1][1][orders]", kTypeInterspire, Kind::FetchRecord},
        {"#[1][127.0.0.1][1][orders]", kTypeXCart, Kind::FetchRecord},
        // Of a type that fetches nothing, a "#" text is a path.
        {"#[1][127.0.0.1]", kTypeNative, Kind::FilePath},
        {"#orders.txt", kTypeAmazonMP, Kind::FilePath},
        {"!12,14", kTypeNative, Kind::OrderNumbers},
        {"!", kTypeNative, Kind::OrderNumbers},
        {"!12", kTypeNativeFtp, Kind::OrderNumbers},
        // Only the first character counts.
        {" #[1][127.0.0.1]", kTypeNativeFtp, Kind::FilePath},
        {"/in/!12", kTypeNative, Kind::FilePath},
        // Whatever the storefront's field holds, its orders come from its database.
        {"", kTypeStorefront, Kind::StorefrontDatabase},
        {"#[1][127.0.0.1]", kTypeStorefront, Kind::StorefrontDatabase},
        {"/in/orders.csv", kTypeStorefront, Kind::StorefrontDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " of type " + std::to_string(c.orderType));
        const ImportSource source = ImportSource::OfTypeFile(c.file, c.orderType);
        EXPECT_EQ(source.kind, c.kind);
        EXPECT_EQ(std::string(source.text.GetString()), c.file) << "the text goes on as the field holds it";
        // A run waits for a file of that name: for a path, and for order numbers as it always has.
        EXPECT_EQ(source.NamesLocalFile(), c.kind == Kind::FilePath || c.kind == Kind::OrderNumbers);
        // A record holds a scrambled password: a log line never names it.
        const std::string logged = source.LoggedName().GetString();
        EXPECT_EQ(logged.find("127.0.0.1") == std::string::npos && logged.find("token") == std::string::npos,
                  true)
            << logged;
        if (std::string(c.file).find("#[") == std::string::npos) {
            EXPECT_EQ(logged, c.file);
        }
    }
}

TEST(ImportRequestTest, ATypesRequestCarriesItsRowAndKeyAndAFetchedFileReplacesOnlyTheSource) {
    CImportTypeRecord record;
    record.m_sName = "Remote";
    record.m_nOrderType = kTypeNativeFtp;
    record.m_nSettingsNumber = 7;
    record.m_sFile = "#[1][127.0.0.1][1][orders]";
    const ImportRequest request = ImportRequest::OfType(record, 4, "My Shop");
    EXPECT_EQ(request.source.kind, ImportSourceKind::FetchRecord);
    EXPECT_EQ(request.orderType, kTypeNativeFtp);
    EXPECT_EQ(request.settingsNumber, 7);
    EXPECT_EQ(request.salesName, "Remote");
    EXPECT_EQ(request.listRow, 4);
    EXPECT_EQ(request.typeKey, ImportTypeKey(record));
    EXPECT_EQ(request.site, "My Shop");
    EXPECT_FALSE(request.fetched);
    EXPECT_TRUE(request.ReadsFile());

    const ImportRequest fetched = request.OfFetchedFile("/program/FtpDownloads/orders.csv");
    EXPECT_EQ(fetched.source.kind, ImportSourceKind::FilePath);
    EXPECT_EQ(fetched.source.text, "/program/FtpDownloads/orders.csv");
    EXPECT_TRUE(fetched.fetched);
    EXPECT_EQ(fetched.orderType, request.orderType);
    EXPECT_EQ(fetched.settingsNumber, request.settingsNumber);
    EXPECT_EQ(fetched.salesName, request.salesName);
    EXPECT_EQ(fetched.listRow, request.listRow);
    EXPECT_EQ(fetched.typeKey, request.typeKey);
    EXPECT_EQ(fetched.site, request.site);

    record.m_nOrderType = kTypeStorefront;
    EXPECT_FALSE(ImportRequest::OfType(record, 4, "My Shop").ReadsFile());
}

} // namespace
