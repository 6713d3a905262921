#pragma once
// A local FTP server (pyftpdlib) over root/ that takes the order-tracking pages of "My Shop": the
// two tracking templates in the program folder, and the site's tracking settings sending into
// root/orders/track as user "orders". Only where pyftpdlib runs.
#include "Common/Settings/RegistryKey.h"
#include "Main/mail/TrackOptions.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace vqtest {

inline std::unique_ptr<LoopbackServer> StartTrackingServer(const std::string& root,
                                                           const std::string& commandLog,
                                                           const std::string& programFolder,
                                                           bool confirmEachOrder) {
    std::filesystem::create_directories(root + "/orders/track");
    std::unique_ptr<LoopbackServer> server = StartFtpServer(root, commandLog);
    WriteWholeFile(programFolder + "/OrderTracking.html", "<p>Order [%ORD_NUM%] for [%DEL_CUST_NAME%]</p>");
    WriteWholeFile(programFolder + "/OrderTrackingFailed.html", "<p>No such order</p>");
    CTrackOptions options("My Shop");
    options.m_sFtpServer = "127.0.0.1";
    options.m_sUsername = "orders";
    options.m_sPasswordBox = "secret";
    options.m_bPasswordEdited = true;
    options.m_sFtpDirectory = "orders/track";
    options.m_bConfirmEachOrder = confirmEachOrder ? TRUE : FALSE;
    EXPECT_TRUE(options.SaveSettings());
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\TrackOrders\\My Shop", "Ftp Port", server->Port());
    return server;
}

} // namespace vqtest
