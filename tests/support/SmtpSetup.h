#pragma once
// The stored e-mail setup of the current site sending through a local SMTP server, as the
// "Email setup" window keeps it: the shop's name and reply address, a login only where one is given.
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/RegistryKey.h"

#include <map>
#include <string>
#include <vector>

namespace vqtest {

struct LocalSmtpSetup {
    int callerId = RegKeyOrderProcessing;
    const char* senderName = "Quarrow Shop";
    std::string user = {}; // empty: no login
    std::string password = {};
    int authenticationType = 0;
    // The limit of a whole conversation; 0 keeps the setup's default.
    unsigned timeoutSeconds = 2;
};

inline bool StoreLocalSmtpSetup(int port, const LocalSmtpSetup& local = {}) {
    CEmailSetup setup(local.callerId, "", false);
    setup.m_nEmailType = CEmailSetup::kSmtp;
    setup.m_strHost = "127.0.0.1";
    setup.m_nPort = port;
    setup.m_strSenderName = local.senderName;
    setup.m_strReplyAddress = "shop@example.com";
    setup.m_bNeedUserName = local.user.empty() ? FALSE : TRUE;
    setup.m_strUserName = local.user.c_str();
    setup.m_strPassword = local.password.c_str();
    setup.m_nAuthenticationType = local.authenticationType;
    if (local.timeoutSeconds > 0)
        setup.m_nSmtpTimeout = local.timeoutSeconds;
    return setup.Save() != FALSE;
}

// Every value of the stored e-mail setup as the store holds it, "type:bytes" by name: for tests
// that a window passed without a change leaves the setup exactly as it was.
inline std::map<std::string, std::string> StoredMailValues() {
    std::vector<RegistryTreeKey> tree;
    std::map<std::string, std::string> values;
    if (!CRegistryKey().ReadTree(RegKeyUtilities, tree))
        return values;
    for (const RegistryTreeKey& key : tree)
        if (key.strSubkey.CompareNoCase(CEmailSetup::kSubkey) == 0)
            for (const RegistryValue& value : key.values)
                values[value.strName.GetString()] = std::to_string(value.dwType) + ":" + value.data;
    return values;
}

} // namespace vqtest
