/*
 * Checks the run-time binding to the OpenSSL libraries by its result code, by the ready flag and
 * by the lines it logs. Pairs of library names that must fail are bound twice with the log sent to
 * a list box; then the real names are set and the binding must succeed without logging. The steps
 * share one process-wide binding, so the names are set anew before each pair and the successful
 * case comes last.
 */
#include "email/lib/OpenSSLBinding.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

std::string LoggedText(const CMemoryListBox& list) {
    std::string all;
    for (const CString& line : list.Lines())
        all += std::string(line.GetString()) + "\n";
    return all;
}

// The failures first: once bound, a process stays bound until the names are set again.
TEST(OpenSSLBindingTest, MissingFilesAndForeignLibrariesLeaveTheBindingClear) {
    struct Row {
        const char* ssl;
        const char* crypto;
        OpenSSLBindResult result;
        std::vector<std::string> lines;
    };
    // zlib can be loaded but has no TLS functions, so the last two rows get past the file search
    // and fail at the function lookup instead.
    const std::vector<Row> rows = {
        {"libssl-missing.so.3",
         "libcrypto.so.3",
         OpenSSLBindResult::LibraryMissing,
         {"Can't find libssl-missing.so.3"}},
        {"libssl.so.3",
         "libcrypto-missing.so.3",
         OpenSSLBindResult::LibraryMissing,
         {"Can't find libcrypto-missing.so.3"}},
        {"libssl-missing.so.3",
         "libcrypto-missing.so.3",
         OpenSSLBindResult::LibraryMissing,
         {"Can't find libssl-missing.so.3", "Can't find libcrypto-missing.so.3"}},
        {"libz.so.1",
         "libz.so.1",
         OpenSSLBindResult::TlsUnavailable,
         {"Failed to load all functions from SSL libraries"}},
        {"libssl.so.3",
         "libz.so.1",
         OpenSSLBindResult::TlsUnavailable,
         {"Failed to load all functions from SSL libraries"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.ssl) + " " + row.crypto);
        CMemoryListBox list;
        // Declared after the list it writes to, so it is destroyed before the list is.
        CLogFile::ScopedListBox toList(g_Log, &list);
        SetOpenSSLLibraryNames(row.ssl, row.crypto);
        EXPECT_EQ(BindOpenSSL(), row.result);
        EXPECT_FALSE(g_bOpenSSLReady);
        // The same failure again: nothing was kept from the first try.
        EXPECT_EQ(BindOpenSSL(), row.result);
        std::string logged = LoggedText(list);
        for (const std::string& line : row.lines)
            EXPECT_NE(logged.find(line), std::string::npos) << logged;
        // Where libssl.so.3 is named it is present, so the log must not blame it for the other
        // library's failure.
        EXPECT_EQ(logged.find("Can't find libssl.so.3"), std::string::npos) << logged;
    }

    SetOpenSSLLibraryNames("libssl.so.3", "libcrypto.so.3");
    CMemoryListBox list;
    CLogFile::ScopedListBox toList(g_Log, &list);
    ASSERT_EQ(BindOpenSSL(), OpenSSLBindResult::Ready);
    EXPECT_TRUE(g_bOpenSSLReady);
    EXPECT_EQ(BindOpenSSL(), OpenSSLBindResult::Ready);
    EXPECT_TRUE(list.Lines().empty()) << LoggedText(list);
    // A call through the bound pointers shows that they work, which the flag alone would not.
    SSL_CTX* context = g_OpenSSL.SSL_CTX_new(g_OpenSSL.TLS_client_method());
    ASSERT_NE(context, nullptr);
    g_OpenSSL.SSL_CTX_free(context);
}

} // namespace
