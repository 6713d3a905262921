// The SQL Server login of an Enterprise storefront row: the connect text the database list is
// read with (a login name is sent whatever the authentication, a password only masked when shown)
// and the row's display text.
#include "Main/import/CorvexSqlServer.h"

#include "Common/Database/DBAccess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CorvexSqlServerTest, ConnectTextCarriesTheLoginWheneverANameIsGiven) {
    const struct {
        const char* user;
        const char* password;
        long auth;
        const char* connect;
    } cases[] = {
        {"", "secret", 0, "ODBC;DSN=SQLDBL"},
        {"sa", "secret", 0, "ODBC;DSN=SQLDBL;UID=sa;PWD=secret;"},
        // Windows authentication, or none chosen: a name still held is still sent.
        {"sa", "secret", 1, "ODBC;DSN=SQLDBL;UID=sa;PWD=secret;"},
        {"sa", "secret", -1, "ODBC;DSN=SQLDBL;UID=sa;PWD=secret;"},
        // A ";" would end the password early, a "}" inside braces is doubled.
        {"sa", "pa;ss}'", 0, "ODBC;DSN=SQLDBL;UID=sa;PWD={pa;ss}}'};"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + std::to_string(c.auth));
        CorvexSqlLogin login;
        login.server = "db.example";
        login.user = c.user;
        login.password = c.password;
        login.auth = c.auth;
        const CString connect = BuildSqlServerListConnect(login);
        EXPECT_STREQ(connect, c.connect);
        // The form that may be shown keeps no part of the password.
        const std::string masked = MaskConnectPassword(connect).GetString();
        EXPECT_EQ(masked.find("secret"), std::string::npos) << masked;
        EXPECT_EQ(masked.find("pa;ss"), std::string::npos) << masked;
    }
}

TEST(CorvexSqlServerTest, DisplayTextNamesTheAuthentication) {
    const struct {
        long auth;
        const char* text;
    } cases[] = {
        {0, "db.example - SQL Server Authorisation (sa)"},
        {1, "db.example - Windows Authorisation "},
        {-1, "db.example - Windows Authorisation "},
    };
    for (const auto& c : cases) {
        CorvexSqlLogin login;
        login.server = "db.example";
        login.user = "sa";
        login.password = "secret";
        login.auth = c.auth;
        EXPECT_STREQ(CorvexLoginDisplayText(login), c.text) << c.auth;
    }
}

} // namespace
