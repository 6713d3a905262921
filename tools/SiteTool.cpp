// vq_site: sets up what the programs need to run, with the programs' own settings and site code.
//   vq_site default-site
//       With no site in the program folder's "websites", makes "My Shop" from the master database
//       and makes it the current site; with sites but none current, makes the first current.
//       Prints the current site's name.
//   vq_site sandbox <folder> [options]
//       A program folder, settings store, ODBC configuration, runtime folder and home inside
//       <folder>, a site and a scheduled task that fetches an order file from an FTP server on
//       127.0.0.1, processes its orders and mails the results; the site's company details, which its
//       documents print; <folder>/env.sh sets the environment that runs the programs there.
//       --products N puts N products with stock control on the site (the sample orders' SKUs
//       first); --stock-updates on makes the import create products and take their stock, as a
//       shop has it; --log-file on writes the run log's lines into the program log QuarlLog.txt;
//       --order-processor on adds the order processor to the task, with a mapping that colours
//       the imported orders; --order-steps on runs the order steps but shipping on the imported
//       orders, all runs every one of them, off none.
//   vq_site orders-file <path> <count> [--first N]
//       A native order file of <count> orders made by code, numbered from N (1001).
//   vq_site help-site <version-address> <zip-address>
//       The two addresses of the help's daily look for newer pages (the version text, and the
//       zip of the pages under its base address); two empty texts switch the look off again.
// Errors go to standard error; bad use exits with 2, a failure with 1.
#include "Automation/AutomationApp.h"
#include "Automation/ScheduleOptions.h"
#include "Automation/TaskRecord.h"
#include "Common/Database/DBAccess.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Common/Transfers/HelpFileCheck.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/RemoteFileRecord.h"
#include "Main/orders/OrderOptionValues.h"
#include "OrderProcessor/OrderProcessorSettings.h"
#include "OrderProcessor/RuleCatalogue.h"
#include "Platform/Db/Database.h"
#include "Platform/Win/System.h"
#include "tools/SampleOrders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultSite = "My Shop";
constexpr const char* kShopEmail = "shop@example.com";
constexpr const char* kImportTypeName = "Remote";
constexpr int kFtpNativeOrderType = 6;
constexpr const char* kTaskName = "Orders from FTP";
// The colour step's setting: the key of one of the site's colours, as the Import Orders window
// keeps it; the step gives the unpaid imported orders that colour's value.
constexpr long kProcessedColour = 2;
// The colour the order processor's mapping gives the imported orders: a colour of the site's own.
constexpr long kRulesColourRGB = 4227072;
constexpr const char* kRulesMappingName = "Colour the imported orders";
constexpr const char* kOrderProcessorProgram = "VQ_OrderProcessor";

struct UsageError {
    std::string text;
};

[[noreturn]] void BadUse(const std::string& text) {
    throw UsageError{text};
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "vq_site: %s\n", text.c_str());
    return 1;
}

long NumberArgument(const std::string& name, const std::string& text, long lowest, long highest) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < lowest || value > highest)
        BadUse(name + " wants a whole number from " + std::to_string(lowest) + " to " +
               std::to_string(highest) + ", not \"" + text + "\"");
    return value;
}

// "--name value" options after the positional arguments; every option must be known.
std::map<std::string, std::string> Options(const std::vector<std::string>& args, size_t from,
                                           const std::map<std::string, std::string>& defaults) {
    std::map<std::string, std::string> options = defaults;
    for (size_t i = from; i < args.size(); i += 2) {
        if (!options.count(args[i]))
            BadUse("unknown option " + args[i]);
        if (i + 1 >= args.size())
            BadUse(args[i] + " wants a value");
        options[args[i]] = args[i + 1];
    }
    return options;
}

fs::path OwnFolder() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : exe.parent_path();
}

bool HasSite() {
    CStringArray sites;
    return ListSites(sites) && sites.GetSize() > 0;
}

// The site made from the master database and made current. False (said why) when it was not made.
bool MakeCurrentSite(const CString& site) {
    std::error_code error;
    fs::create_directories(GetSitesFolder().GetString(), error);
    if (CreateSite(site) != SiteChange::Done)
        return false;
    return CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", site);
}

CString CurrentSite() {
    // The default is the one the main program's settings loader takes.
    return CRegistryKey().ReadString(RegKeyOrderProcessing, "", "Last Site", "Website1");
}

int DefaultSite(const std::vector<std::string>& args) {
    if (args.size() != 1)
        BadUse("default-site takes no arguments");
    if (!HasSite()) {
        if (!fs::exists(GetMasterOrderDatabasePath().GetString()))
            return Fail("the master database " + std::string(GetMasterOrderDatabasePath().GetString()) +
                        " is missing");
        if (!MakeCurrentSite(kDefaultSite))
            return Fail(std::string("the site \"") + kDefaultSite + "\" could not be made in " +
                        GetSitesFolder().GetString());
    } else if (const CString start = ChooseStartSite(CurrentSite()); start != CurrentSite()) {
        // Another person's sites in this program folder: this home starts on one of them.
        if (!CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", start))
            return Fail("the site \"" + start.str() + "\" could not be made the current site");
    }
    std::printf("%s\n", CurrentSite().GetString());
    return 0;
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Everything the build places beside the programs for them to read, as its list names it (a line
// ending in "/" is a whole folder), and the order processor, which the scheduler starts from the
// program folder.
void CopyProgramFiles(const fs::path& from, const fs::path& to) {
    const fs::path listFile = from / "DeliveredFiles.txt";
    std::ifstream list(listFile);
    if (!list)
        throw fs::filesystem_error("cannot read the list of delivered files", listFile,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    fs::create_directories(to);
    std::string line;
    while (std::getline(list, line)) {
        const fs::path path = fs::path(line).lexically_normal();
        // The list is the build's own; still, nothing outside the folder.
        if (line.empty() || path.is_absolute() || *path.begin() == "..")
            continue;
        if (line.back() == '/') {
            fs::create_directories(to / path);
            fs::copy(from / path, to / path,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            continue;
        }
        fs::create_directories((to / path).parent_path());
        // A user's file (the product manager's columns) already in the folder is kept.
        const bool usersFile =
            path.filename().string().find("UsrFields") != std::string::npos && path.extension() == ".ini";
        fs::copy_file(from / path, to / path,
                      usersFile ? fs::copy_options::skip_existing : fs::copy_options::overwrite_existing);
    }
    if (fs::exists(from / kOrderProcessorProgram))
        fs::copy_file(from / kOrderProcessorProgram, to / kOrderProcessorProgram,
                      fs::copy_options::overwrite_existing);
}

// The import type the task names; its key (name and order type name) goes into typeKey.
bool StoreImportType(const std::map<std::string, std::string>& o, long ftpPort, bool orderSteps, bool shipStep,
                     bool stockUpdates, const CString& programFolder, CString& typeKey) {
    RemoteFileRecord remote;
    remote.bDeleteAfterFetch = true;
    remote.sHost = "127.0.0.1";
    remote.bPassive = true;
    remote.sUser = o.at("--ftp-user").c_str();
    remote.sPassword = o.at("--ftp-password").c_str();
    remote.nTimeoutSeconds = 20;
    remote.nPort = ftpPort;
    remote.sRemoteName = o.at("--remote-file").c_str();

    CImportOrdersDlg controller(false, nullptr, kDefaultSite, true, false, programFolder);
    for (int i = controller.m_Types.count - 1; i >= 0; --i)
        if (controller.m_Types.records[i].m_sName == kImportTypeName)
            controller.DeleteImportType(i);
    controller.m_bConfirmEachOrder = false;
    controller.m_bProcessFormatAddress = orderSteps;
    controller.m_bProcessPaid = orderSteps;
    controller.m_nProcessColour = orderSteps ? kProcessedColour : -1;
    controller.m_bProcessPickingList = orderSteps;
    controller.m_bProcessPackingList = orderSteps;
    controller.m_bProcessInvoice = orderSteps;
    controller.m_bProcessShip = shipStep;
    controller.m_bImportProductDetails = stockUpdates;
    controller.m_bUpdateStockFromProducts = stockUpdates;
    controller.m_nSelectedType =
        controller.AddImportType(kFtpNativeOrderType, kImportTypeName, FormatRemoteFileRecord(remote), false);
    if (controller.m_nSelectedType < 0)
        return false;
    typeKey = ImportTypeKey(controller.m_Types.records[controller.m_nSelectedType]);
    return controller.SaveImportTypes();
}

// No login unless a user is given.
bool StoreMailSettings(long smtpPort, const std::string& user, const std::string& password) {
    CEmailSetup setup(RegKeyUtilities, "", false);
    setup.m_nEmailType = CEmailSetup::kSmtp;
    setup.m_strHost = "127.0.0.1";
    setup.m_nPort = static_cast<int>(smtpPort);
    setup.m_strSenderName = kDefaultSite;
    setup.m_strReplyAddress = kShopEmail;
    setup.m_bNeedUserName = user.empty() ? FALSE : TRUE;
    setup.m_strUserName = user.c_str();
    setup.m_strPassword = password.c_str();
    setup.m_nSmtpTimeout = 10;
    return setup.Save() != FALSE;
}

// The seller's details of the site, written as the company details page writes them into the
// site's database, which is made the open one as a run makes it.
bool StoreCompanyDetails() {
    CSiteSession site = MakeSiteSession(kDefaultSite);
    if (!site.EnsureSiteDSN())
        return false;
    CSiteSession::ScopedCurrent current(site);
    CCompanyDetailsValues company;
    company.strCompany = "My Shop Ltd";
    company.strAddress1 = "1 High Street";
    company.strAddress3 = "Canterbury";
    company.strCounty = "Kent";
    company.strPostcode = "CT1 1AA";
    company.strCountry = "United Kingdom";
    company.strPhone = "01632 960000";
    company.strEmail = kShopEmail;
    company.strWebsite = "www.example.com";
    company.strVat = "GB 000 0000 00";
    return company.SaveToDatabase();
}

// count products with stock control, in one transaction: the sample orders' SKUs first, so that
// their lines find products and take stock, then others as a shop's catalogue has them.
bool StoreProducts(long count) {
    CSiteSession site = MakeSiteSession(kDefaultSite);
    if (!site.EnsureSiteDSN())
        return false;
    CSiteSession::ScopedCurrent current(site);
    CDBAccess database(site);
    if (!database.IsOpen() || !database.GetDatabase().BeginTrans())
        return false;
    const long first = database.QueryLong("select max(nID) from TProductMain");
    const long firstMinor = database.QueryLong("select max(nSubID) from TProductMinor");
    bool stored = true;
    for (long i = 0; i < count && stored; ++i) {
        const long id = (first > 0 ? first : 0) + 1 + i;
        const long subId = (firstMinor > 0 ? firstMinor : 0) + 1 + i;
        const std::string sku =
            i < kSampleProducts ? "GD-" + std::to_string(100 + i) : "BENCH-" + std::to_string(100000 + i);
        stored = database.ExecuteBound(
                     "insert into TProductMain (nID, sSKU, sEAN, dWeight, bUseStockControl, nCurrentStock, "
                     "nReorderStockLvl, nOutOfStockLvl, nState, nSellPackSize) values (?, ?, '', 0.25, 1, ?, "
                     "5, 0, 0, 1)",
                     {static_cast<long long>(id), sku, static_cast<long long>(1000000)}) &&
                 database.ExecuteBound(
                     "insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle, "
                     "sDescription, dPrice, nState) values (?, ?, 0, ?, '', 4.5, 0)",
                     {static_cast<long long>(subId), static_cast<long long>(id), "Product " + sku});
    }
    if (!stored) {
        database.GetDatabase().Rollback();
        return false;
    }
    return database.GetDatabase().CommitTrans() != FALSE;
}

// The order processor's one mapping: the catalogue's rule for every order of the run, with the
// action that colours them, and the colour it names in the site's colours.
bool StoreOrderProcessorMapping() {
    CSiteSession site = MakeSiteSession(kDefaultSite);
    if (!site.EnsureSiteDSN())
        return false;
    CDBAccess database(site);
    if (!database.IsOpen())
        return false;
    // After the site's own colours, which a new site has from the master database.
    if (database.QueryLong("select count(*) from TColour where nRGB = ?",
                           {static_cast<long long>(kRulesColourRGB)}) <= 0 &&
        !database.ExecuteBound(
            "insert into TColour (nColourSeq, nRGB, sName) "
            "select coalesce(max(nColourSeq), -1) + 1, ?, 'Checked by rules' from TColour",
            {static_cast<long long>(kRulesColourRGB)}))
        return false;
    CRuleCatalogue catalogue;
    catalogue.Load();
    MappingRecord mapping;
    mapping.Name = kRulesMappingName;
    mapping.TestType = -1;
    for (int i = 0; i < catalogue.GetRuleCount(); ++i)
        if (CString(catalogue.Rules()[static_cast<size_t>(i)].Name).Trim() == "Every order of the run")
            mapping.TestType = i;
    mapping.DeliveredAction = -1;
    for (int i = 0; i < catalogue.GetActionCount(); ++i)
        if (CString(catalogue.Actions()[static_cast<size_t>(i)].Name).Trim() == "Set the order colour to")
            mapping.DeliveredAction = i;
    if (mapping.TestType < 0 || mapping.DeliveredAction < 0)
        return false;
    mapping.DeliveredValue.Format("%ld", kRulesColourRGB);
    COrderProcessorSettings settings;
    settings.Load();
    settings.Mappings = {mapping};
    settings.Save();
    return true;
}

void StoreSchedule(const std::string& mailTo, bool orderSteps, bool orderProcessor, long intervalSeconds,
                   const CString& typeKey) {
    CScheduleOptions options;
    for (int i = options.m_nTaskCount - 1; i >= 0; --i)
        options.RemoveTask(i);
    options.m_nScheduleRuns = 1;
    options.m_nDelay = intervalSeconds;
    options.m_nDelayUnit = 1;
    const DWORD flags = TaskDownload | TaskEmailOnOrders | TaskEmailOnErrors |
                        (orderSteps ? DWORD(TaskOrderTasks) : DWORD(0)) |
                        (orderProcessor ? DWORD(TaskOrderProcessor | TaskOtherRules) : DWORD(0));
    options.m_nDefaultTask = options.AddTask(kTaskName, TaskTimeMainInterval, flags, 0, 0, 0x7F,
                                             mailTo.c_str(), "", 10, kDefaultSite, "", typeKey);
    options.Save();
}

int Sandbox(const std::vector<std::string>& args) {
    if (args.size() < 2 || args[1].rfind("--", 0) == 0)
        BadUse("sandbox wants a folder");
    const auto o = Options(args, 2,
                           {{"--ftp-port", "2121"},
                            {"--ftp-user", "orders"},
                            {"--ftp-password", "secret"},
                            {"--remote-file", "orders.txt"},
                            {"--smtp-port", "2525"},
                            {"--smtp-user", ""},
                            {"--smtp-password", ""},
                            {"--mail-to", "results@example.com"},
                            {"--order-steps", "on"},
                            {"--order-processor", "off"},
                            {"--interval-seconds", "5"},
                            {"--products", "0"},
                            {"--stock-updates", "off"},
                            {"--log-file", "off"}});
    const long ftpPort = NumberArgument("--ftp-port", o.at("--ftp-port"), 1, 65535);
    const long smtpPort = NumberArgument("--smtp-port", o.at("--smtp-port"), 1, 65535);
    const long interval = NumberArgument("--interval-seconds", o.at("--interval-seconds"), 1, 86400);
    if (o.at("--order-steps") != "on" && o.at("--order-steps") != "off" && o.at("--order-steps") != "all")
        BadUse("--order-steps wants on, all or off");
    const bool orderSteps = o.at("--order-steps") != "off";
    const bool shipStep = o.at("--order-steps") == "all";
    if (o.at("--order-processor") != "on" && o.at("--order-processor") != "off")
        BadUse("--order-processor wants on or off");
    const bool orderProcessor = o.at("--order-processor") == "on";
    const long products = NumberArgument("--products", o.at("--products"), 0, 1000000);
    if (o.at("--stock-updates") != "on" && o.at("--stock-updates") != "off")
        BadUse("--stock-updates wants on or off");
    const bool stockUpdates = o.at("--stock-updates") == "on";
    if (o.at("--log-file") != "on" && o.at("--log-file") != "off")
        BadUse("--log-file wants on or off");
    for (const char* text : {"--ftp-user", "--remote-file", "--mail-to"})
        if (o.at(text).empty())
            BadUse(std::string(text) + " wants a value");

    std::error_code error;
    fs::create_directories(args[1], error);
    const fs::path root = fs::absolute(args[1], error).lexically_normal();
    if (error || !fs::is_directory(root))
        return Fail("cannot make the folder " + args[1]);
    const fs::path program = root / "program";
    for (const char* sub : {"config", "etc", "odbc", "home", "run", "printed"})
        fs::create_directories(root / sub);
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    CopyProgramFiles(OwnFolder(), program);
    fs::copy_file("/etc/odbcinst.ini", root / "odbc" / "odbcinst.ini", fs::copy_options::overwrite_existing);
    std::ofstream(root / "odbc" / "odbc.ini", std::ios::app).close();

    const std::vector<std::pair<std::string, std::string>> environment = {
        {"VQ_PROGRAM_FOLDER", program.string()},
        {"XDG_CONFIG_HOME", (root / "config").string()},
        {"XDG_CONFIG_DIRS", (root / "etc").string()},
        {"XDG_RUNTIME_DIR", (root / "run").string()},
        {"HOME", (root / "home").string()},
        {"ODBCSYSINI", (root / "odbc").string()},
        {"ODBCINI", (root / "odbc" / "odbc.ini").string()},
    };
    // From here on this process works in the sandbox, as the programs started from env.sh will.
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);

    // A folder set up before keeps its site with its orders and company details.
    const bool newSite = !fs::exists(GetSiteOrderDatabasePath(kDefaultSite).GetString());
    if (newSite && !MakeCurrentSite(kDefaultSite))
        return Fail(std::string("the site \"") + kDefaultSite + "\" could not be made");
    if (!CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", kDefaultSite))
        return Fail("the current site could not be stored");
    if (newSite && !StoreCompanyDetails())
        return Fail("the company details could not be stored");
    if (products > 0 && !StoreProducts(products))
        return Fail("the products could not be stored");
    CString typeKey;
    if (!StoreImportType(o, ftpPort, orderSteps, shipStep, stockUpdates, program.string().c_str(), typeKey))
        return Fail("the import type could not be stored");
    if (!CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                                    (root / "printed").string().c_str()))
        return Fail("the print folder could not be stored");
    if (!StoreMailSettings(smtpPort, o.at("--smtp-user"), o.at("--smtp-password")))
        return Fail("the mail settings could not be stored");
    if (orderProcessor && !StoreOrderProcessorMapping())
        return Fail("the order processor's mapping could not be stored");
    StoreSchedule(o.at("--mail-to"), orderSteps, orderProcessor, interval, typeKey);
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Log", "Log to file",
                             o.at("--log-file") == "on" ? 1 : 0);

    std::ofstream env(root / "env.sh", std::ios::binary | std::ios::trunc);
    for (const auto& [name, value] : environment)
        env << "export " << name << "=" << ShellQuoted(value) << "\n";
    env.close();
    if (!env)
        return Fail("cannot write " + (root / "env.sh").string());
    std::printf(
        "Sandbox ready in %s: site \"%s\", orders from ftp://127.0.0.1:%ld/%s, results mailed to %s\n",
        root.c_str(), kDefaultSite, ftpPort, o.at("--remote-file").c_str(), o.at("--mail-to").c_str());
    std::printf("Run the scheduler there with: . %s && %s/VQ_PKQ --unattended\n", (root / "env.sh").c_str(),
                OwnFolder().c_str());
    return 0;
}

int OrdersFile(const std::vector<std::string>& args) {
    if (args.size() < 3)
        BadUse("orders-file wants a path and a count");
    const long count = NumberArgument("the count", args[2], 1, 10000000);
    const auto o = Options(args, 3, {{"--first", "1001"}});
    const long first = NumberArgument("--first", o.at("--first"), 1, 1000000000);
    std::ofstream file(args[1], std::ios::binary | std::ios::trunc);
    if (!file)
        return Fail("cannot write " + args[1]);
    WriteSampleOrderFile(file, count, first);
    file.close();
    if (!file)
        return Fail("cannot write " + args[1]);
    return 0;
}

// Both addresses or neither: the help asks the network only with both.
int HelpSite(const std::vector<std::string>& args) {
    if (args.size() != 3)
        BadUse("help-site takes the version text's address and the help zip's address");
    if (args[1].empty() != args[2].empty())
        BadUse("help-site needs both addresses, or two empty ones to stop the look for newer help");
    CRegistryKey key;
    if (!key.WriteString(RegKeyUtilities, "", kSettingHelpVersionUrl, args[1].c_str()) ||
        !key.WriteString(RegKeyUtilities, "", kSettingHelpFileUrl, args[2].c_str()))
        return Fail("the help addresses could not be stored");
    return 0;
}

void Usage() {
    std::fprintf(
        stderr,
        "usage: vq_site default-site\n"
        "       vq_site sandbox <folder> [--ftp-port P] [--ftp-user U] [--ftp-password W]\n"
        "               [--remote-file NAME] [--smtp-port P] [--smtp-user U] [--smtp-password W]\n"
        "               [--mail-to ADDR]\n"
        "               [--order-steps on|all|off] [--order-processor on|off] [--interval-seconds N]\n"
        "               [--products N] [--stock-updates on|off] [--log-file on|off]\n"
        "       vq_site orders-file <path> <count> [--first N]\n"
        "       vq_site help-site <version-address> <zip-address>\n");
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Several settings live under keys named by the storefront version: the scheduler's, so that it
    // reads what is written here.
    SetStorefrontVersion(CAutomationApp::kStorefrontVersion, true);
    const std::map<std::string, int (*)(const std::vector<std::string>&)> commands = {
        {"default-site", DefaultSite},
        {"sandbox", Sandbox},
        {"orders-file", OrdersFile},
        {"help-site", HelpSite}};
    try {
        const auto command = args.empty() ? commands.end() : commands.find(args[0]);
        if (command == commands.end())
            BadUse(args.empty() ? "no command given" : "unknown command " + args[0]);
        return command->second(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vq_site: %s\n", e.text.c_str());
        Usage();
        return 2;
    } catch (const fs::filesystem_error& e) {
        return Fail(e.what());
    }
}
