#include "Common/Transfers/HelpFileCheck.h"

#include "Common/Files/ZipFunctions.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Transfers/InternetGeneral.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/Time.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/Process.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

HWND g_hMainWindow = nullptr;

namespace {

namespace fs = std::filesystem;

constexpr const char* kHelpTitle = "Fennick Order Processing";

long g_nLastHelpCheckDay = 0;

struct HelpTopic {
    UINT id;
    int topic;
};

// Each window that has a topic of its own; the rest open the contents. The numbers belong to the
// pages below.
constexpr HelpTopic kHelpTopics[] = {
    // The order-list window and the small windows it opens itself
    {102, 1000},  // order list
    {6602, 1000}, // available features
    {6512, 1000}, // refund
    {262, 1000},  // custom value caption
    {6155, 1000}, // the lines of a long step
    // Views and highlight colours of the order list
    {144, 1001}, // fields and views
    {177, 1001}, // view file
    {191, 1001}, // highlight colours
    {130, 1001}, // colour and name
    // Assistant messages
    {500, 1002}, // assistant message
    {700, 1002}, // manage messages
    // Order details
    {164, 1003},  // customer page
    {167, 1003},  // order lines page
    {168, 1003},  // memo page
    {174, 1003},  // custom values page
    {6281, 1003}, // shipping page
    {210, 1003},  // order line
    {232, 1003},  // bulk add
    {172, 1003},  // order in use
    // The orders window's options
    {192, 1004},  // company details
    {197, 1004},  // display options
    {259, 1004},  // other options
    {193, 1004},  // user text macros
    {6282, 1004}, // shipping status
    {137, 1004},  // address formatting
    {141, 1004},  // word lists
    // Documents and reports
    {140, 1005}, // a document's options
    {216, 1005}, // reports
    // Customer e-mail and tracking
    {134, 1006}, // e-mail templates
    {151, 1006}, // one template
    {166, 1006}, // confirming an e-mail
    {244, 1006}, // confirming an e-mail without a message
    {276, 1006}, // e-mail flag names
    {185, 1006}, // tracking options
    {186, 1006}, // tracking snippet
    // Order import
    {189, 1007}, // import orders
    {190, 1007}, // import type
    {268, 1007}, // Amazon import type
    {277, 1007}, // eBay import type
    {272, 1007}, // native import type
    {280, 1007}, // kind of a new import type
    {230, 1007}, // import file
    // The options of each kind of import type
    {212, 1008}, // native options
    {264, 1008}, // shop format
    {217, 1008}, // osCommerce
    {218, 1008}, // CubeCart
    {282, 1008}, // eBay
    {208, 1008}, // custom value column
    {209, 1008}, // Amazon
    {214, 1008}, // RomanCart
    {291, 1008}, // PlayTrade
    {292, 1008}, // Interspire
    {293, 1008}, // X-Cart
    {219, 1008}, // storefront
    {188, 1008}, // storefront login
    // Products
    {228, 1009}, // product manager
    {229, 1009}, // product details and its pages
    {223, 1009},
    {224, 1009},
    {225, 1009},
    {226, 1009},
    {227, 1009},
    {237, 1009},
    {267, 1009},
    {256, 1009}, // property name
    {235, 1009}, // export products
    {252, 1009}, // generate suppliers
    {255, 1009}, // stock settings of many products
    {257, 1009}, // VAT adjustment
    {258, 1009}, // add stock
    {234, 1009}, // import products
    // Customers and suppliers
    {211, 1010}, // customer and supplier list
    {241, 1010}, // customer details
    {243, 1010}, // export customers
    {242, 1010}, // import customers
    // Sites
    {6190, 1011}, // sites
    {196, 1011},  // new site name
    {220, 1011},  // site's new name
    {107, 1011},  // storefront login of a site
    {260, 1011},  // database version
    // Backups and upkeep
    {200, 1012}, // backup
    {215, 1012}, // compact and repair
    {203, 1012}, // restore
    {222, 1012}, // settings file
    {204, 1012}, // move orders
    {239, 1012}, // move orders automatically
    // The quick setup wizard
    {116, 1013},
    {117, 1013},
    {118, 1013},
    {119, 1013},
    {205, 1013},
    {206, 1013},
    // E-mail setup
    {301, 1015}, // e-mail setup
    {302, 1015}, // test e-mail
    {156, 1015}, // template test
    // Export
    {169, 1029},  // export
    {6501, 1029}, // export options of the order list
    // The order processor
    {602, 1140}, // main window
    {630, 1141}, // options
    {136, 1141}, // mapping
    {138, 1141}, // options file import
    {139, 1141}, // options file export
    {637, 1141}, // highlight colour
    // The scheduler
    {502, 1145}, // main window
    {564, 1145}, // action to run
    {554, 1147}, // options
    {563, 1147}, // task
    {667, 1147}, // exceptions
    {568, 1147}, // one exception date
};

struct HelpPage {
    int topic;
    const char* page;
};

constexpr HelpPage kHelpPages[] = {
    {0, CHelpFileCheck::kContentsPage},
    {1000, "OrderList.html"},
    {1001, "OrderListViews.html"},
    {1002, "AssistantMessages.html"},
    {1003, "OrderDetails.html"},
    {1004, "OrderOptions.html"},
    {1005, "DocumentOptions.html"},
    {1006, "CustomerEmail.html"},
    {1007, "ImportOrders.html"},
    {1008, "ImportTypeOptions.html"},
    {1009, "Products.html"},
    {1010, "Customers.html"},
    {1011, "Sites.html"},
    {1012, "Upkeep.html"},
    {1013, "SetupWizard.html"},
    {1015, "EmailSetup.html"},
    {1029, "ExportOrders.html"},
    {1140, "OrderProcessor.html"},
    {1141, "OrderProcessorOptions.html"},
    {1145, "Scheduler.html"},
    {1147, "SchedulerTasks.html"},
};

// A downloaded help zip may unpack to no more than this.
constexpr ZipLimits kHelpZipLimits{64ull * 1024 * 1024, 2000};

// The first line of the version text names the zip under the base address ("28.zip" is version
// 28): it may only be a plain name.
bool IsPlainUrlPart(const CString& text) {
    if (text.IsEmpty() || text.Find("..") >= 0)
        return false;
    for (int i = 0; i < text.GetLength(); ++i) {
        char c = text[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool FileExists(const CString& path, long& size) {
    struct stat info = {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = static_cast<long>(info.st_size);
    return true;
}

// xdg-open's own exit codes, in a retailer's words.
CString OpenerProblem(const ProgramRun& run) {
    CString text = run.Problem();
    if (run.end == ProgramRun::End::Exited) {
        if (run.exitCode == 2)
            text += " (it did not find the page)";
        else if (run.exitCode == 3)
            text += " (no web browser or other program to show a page was found)";
        else if (run.exitCode == 4)
            text += " (the program that shows pages failed)";
    } else if (run.end == ProgramRun::End::NotStarted) {
        text += ". The desktop's opener comes with the package xdg-utils.";
    }
    return text;
}

} // namespace

void CHelpFileCheck::ResetDay() {
    g_nLastHelpCheckDay = 0;
}

int CHelpFileCheck::FindHelpTopic(UINT id) {
    for (const HelpTopic& entry : kHelpTopics)
        if (entry.id == id)
            return entry.topic;
    return 0;
}

CString CHelpFileCheck::FindHelpPage(int topic) {
    for (const HelpPage& entry : kHelpPages)
        if (entry.topic == topic)
            return entry.page;
    return kContentsPage;
}

std::vector<CString> CHelpFileCheck::AllHelpPages() {
    std::vector<CString> pages;
    for (const HelpPage& entry : kHelpPages)
        pages.push_back(entry.page);
    return pages;
}

CString CHelpFileCheck::HelpPagePath(const CString& page) {
    return GetProgramPath(CString(kHelpFolder) + "/" + page);
}

bool CHelpFileCheck::OpenWithDesktop(const CString& page, CString& problem) {
    ProgramRun run = ::OpenWithDesktop(page, kOpenerTimeLimitMs);
    if (run.Opened())
        return true;
    problem = OpenerProblem(run);
    return false;
}

bool CHelpFileCheck::InstallHelpZip(const CString& zipPath, CString& problem) {
    if (!StartsWithZipSignature(zipPath)) {
        problem = "it is not a zip file";
        return false;
    }
    // Unpacked beside the help folder first, so that a zip that fails half-way changes nothing.
    CString pattern = GetProgramPath("Help.new-XXXXXX");
    std::vector<char> name(pattern.GetString(), pattern.GetString() + pattern.GetLength() + 1);
    if (!mkdtemp(name.data())) {
        problem.Format("the folder %s could not be made", pattern);
        return false;
    }
    const fs::path staging(name.data());
    CStringArray files;
    int result = ExtractZip(zipPath, CString(staging.string()), files, false, true, CString(), CString(),
                            kHelpZipLimits);
    std::error_code error;
    if (result != ZipDone) {
        problem.Format("it could not be unpacked (%d)", result);
        for (int i = 0; i < files.GetSize(); ++i)
            if (files[i].Left(2) == "**")
                problem += "\n" + files[i];
        fs::remove_all(staging, error);
        return false;
    }
    if (!fs::is_regular_file(staging / kContentsPage, error)) {
        problem.Format("it has no %s", kContentsPage);
        fs::remove_all(staging, error);
        return false;
    }
    const fs::path help(GetProgramPath(kHelpFolder).GetString());
    fs::create_directories(help, error);
    bool moved = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(staging, error)) {
        if (!entry.is_regular_file())
            continue;
        fs::rename(entry.path(), help / entry.path().filename(), error);
        if (error) {
            problem.Format("%s could not be written (%s)", CString((help / entry.path().filename()).string()),
                           CString(error.message()));
            moved = false;
            break;
        }
    }
    fs::remove_all(staging, error);
    return moved;
}

void CHelpFileCheck::CheckForNewerHelp() {
    CRegistryKey key;
    CString versionUrl = key.ReadString(RegKeyUtilities, "", kSettingHelpVersionUrl, "");
    CString fileUrl = key.ReadString(RegKeyUtilities, "", kSettingHelpFileUrl, "");
    versionUrl.Trim();
    fileUrl.Trim();
    if (versionUrl.IsEmpty() || fileUrl.IsEmpty())
        return;

    CString webVersionText;
    if (DownloadUrlToFile(webVersionText, versionUrl, false, nullptr, 0) != 0)
        webVersionText.Empty();
    CString fileName = webVersionText;
    int lineEnd = fileName.FindOneOf("\r\n");
    if (lineEnd >= 0)
        fileName = fileName.Left(lineEnd);
    fileName.Trim();
    if (!IsPlainUrlPart(fileName))
        fileName.Empty();
    long webVersion = fileName.IsEmpty() ? 0 : AfxAtol(fileName);

    CString versionPath = GetProgramPath(kVersionFile);
    long localVersion = AfxAtol(ReadFileText(versionPath));
    long contentsSize = 0;
    bool helpExists = FileExists(HelpPagePath(kContentsPage), contentsSize);
    // Missing help is offered even when the version text could not be read: the base address
    // alone is then the zip's.
    if (helpExists && (webVersion <= localVersion || webVersion <= 0))
        return;

    LPCSTR question = helpExists ? "A newer help file is available. Would you like to download this version?"
                                 : "The help file needs to be downloaded. Would you like to do this now?";
    if (MessageBoxA(g_hMainWindow, question, kHelpTitle, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CString address = fileUrl;
    if (!fileName.IsEmpty()) {
        if (address.Right(1) != "/")
            address += "/";
        address += fileName;
    }
    CString zipPath = GetProgramPath(kDownloadedZip);
    long zipSize = 0;
    if (!FileExists(zipPath, zipSize))
        zipSize = kDefaultExpectedSize;
    CString problem;
    if (DownloadUrlToFile(zipPath, address, true, m_pProgress, zipSize) != 0) {
        problem.Format("The help could not be downloaded from %s.", address);
    } else if (CString why; !InstallHelpZip(zipPath, why)) {
        problem.Format("The help downloaded from %s could not be used: %s.", address, why);
        // Nor is its size what the next download expects.
        ::unlink(zipPath);
    } else {
        // Written only for help really installed: a failed download is offered again tomorrow.
        WriteFileText(versionPath, webVersionText);
        return;
    }
    MessageBoxA(g_hMainWindow, problem, kHelpTitle, MB_OK | MB_ICONEXCLAMATION);
}

void CHelpFileCheck::OpenPage(int topic) {
    const CString page = HelpPagePath(FindHelpPage(topic));
    long size = 0;
    CString problem;
    if (!FileExists(page, size))
        problem.Format("%s is not there. The help pages are delivered in the folder %s beside the programs.",
                       page, kHelpFolder);
    else if (!m_opener || m_opener(page, problem))
        return;
    CString text;
    text.Format("Help can't be opened: %s", problem);
    MessageBoxA(g_hMainWindow, text, kHelpTitle, MB_OK | MB_ICONEXCLAMATION);
}

void CHelpFileCheck::WinHelp(DWORD data, UINT) {
    UINT id = data & 0xFFFF;
    if (!g_hMainWindow)
        return;
    long today = static_cast<long>(static_cast<DATE>(COleDateTime::GetCurrentTime()));
    if (today != g_nLastHelpCheckDay) {
        g_nLastHelpCheckDay = today;
        CheckForNewerHelp();
    }
    OpenPage(FindHelpTopic(id));
}
