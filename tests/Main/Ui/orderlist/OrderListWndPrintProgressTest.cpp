// The progress window of a print run from the order-list window, on a real display: while the
// invoices of the ticked orders are printed (kept as a PDF in the print-to-folder folder, so no
// printer is needed) the window shows its text and its bar moves, and the clicks and keys of the
// user meanwhile start nothing.
#include "OrderListWindowSite.h"

#include "Common/Files/DocumentPrinting.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "support/ChildProcess.h"
#include "support/ScreenPictures.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kDpOrderTime(150);

// Each order of a run takes a while, as a long template over a slow network folder makes it.
class DpSlowOrdersWnd : public CWendleOrdersWnd {
public:
    using CWendleOrdersWnd::CWendleOrdersWnd;
    void SetStatusText(const CString& text) override {
        CWendleOrdersWnd::SetStatusText(text);
        if (!text.IsEmpty())
            std::this_thread::sleep_for(kDpOrderTime);
    }
};

// The order-list window over the test's "My Shop", as the main program shows it. Once the rows
// are in, it tells where "Tick all" and "Print Invoices" are inside the window.
VQ_CHILD(order_list_print_progress) {
    vqtest::ChildOrderApplication application("order-list-print-progress");
    // The user has switched the hints off.
    CAssistantMessageStore(AfxGetAppName()).WriteFutureMessagesOff(true);
    InstallOrderDocumentEngine();
    CWendleOrdersDlg orders;
    if (!vqtest::PrepareChildOrders(orders))
        return 2;
    DpSlowOrdersWnd window(orders);
    QTimer tell;
    QObject::connect(&tell, &QTimer::timeout, [&] {
        QWidget* top = window.GetWidget();
        if (!top || !top->isVisible() || window.GetRowCount() < vqtest::kOrderListSiteOrders)
            return;
        tell.stop();
        QWidget* tickAll = window.GetDlgItem(IDC_ORDERS_TICK_ALL)->GetWidget();
        QWidget* print = window.GetDlgItem(IDC_ORDERS_PRINT_INVOICES)->GetWidget();
        // The box of "Tick all" is at its left end.
        const QPoint tick = tickAll->mapTo(top, QPoint(6, tickAll->height() / 2));
        const QPoint button = print->mapTo(top, print->rect().center());
        std::printf("tick-all %d %d print %d %d\n", tick.x(), tick.y(), button.x(), button.y());
        std::fflush(stdout);
    });
    tell.start(200);
    window.DoModal();
    return orders.IsClosing() ? 0 : 3;
}

// What a picture of the progress window shows: whether its text is drawn (dark letters on the
// light window, where a window never drawn is dark or one colour), and how much of its bar is
// filled (0 to 1).
struct DpLook {
    bool text = false;
    double filled = 0;
};

// The window's template is 220 by 50 units: the text at 7, 7 (206 by 18), the bar at 7, 30 (206 by
// 12). The bar's fill is the style's highlight, blue.
DpLook DpLookAt(const std::string& png) {
    const QImage picture(QString::fromStdString(png));
    DpLook look;
    if (picture.isNull())
        return look;
    const int w = picture.width();
    const int h = picture.height();
    const vqtest::WindowGeometry text{w * 7 / 220, h * 7 / 50, w * 206 / 220, h * 18 / 50};
    int light = 0;
    for (int y = text.y; y < text.y + text.height; ++y)
        for (int x = text.x; x < text.x + text.width; ++x)
            light += qGray(picture.pixel(x, y)) > 200;
    look.text = light > text.width * text.height * 3 / 4 && vqtest::CountTextLines(png, text) == 1;
    const int y = h * 36 / 50;
    const int left = w * 7 / 220 + 3;
    const int right = w * 213 / 220 - 3;
    int blue = 0;
    for (int x = left; x < right; ++x) {
        const QRgb pixel = picture.pixel(x, y);
        blue += qBlue(pixel) > qRed(pixel) + 60;
    }
    look.filled = right > left ? static_cast<double>(blue) / (right - left) : 0;
    return look;
}

class OrderListWndPrintProgressTest : public vqtest::OrderListWindowSite {};

TEST_F(OrderListWndPrintProgressTest, WhileTheInvoicesPrintTheProgressWindowShowsItsTextAndItsBarMoves) {
    if (!vqtest::XDisplay::Available())
        GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
    namespace fs = std::filesystem;
    const fs::path pictures = vqtest::FreshPicturesFolder(
        (fs::path(VQ_PROGRAMS_FOLDER).parent_path() / "tests/Main/screenshots").string(), "PrintProgress");
    const std::string printed = Path("printed");
    fs::create_directories(printed);
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue, printed.c_str());
    const std::string invoiceTemplate =
        orders->GetDocumentOptions().InvoiceOptions.GetTemplatePath(GetDataFolder(orders.get(), true)).str();
    fs::create_directories(fs::path(invoiceTemplate).parent_path());
    vqtest::WriteWholeFile(invoiceTemplate, "<p>Invoice [%ORD_NUM%] to [%INV_CUST_NAME%]</p>");

    vqtest::XDisplay display(Path("display"));
    ASSERT_EQ(display.Error(), "");
    const std::string output = Path("output.txt");
    const pid_t program =
        display.StartProgram({"/proc/self/exe", "--vq-child", "order_list_print_progress"}, output);
    ASSERT_GT(program, 0);
    const std::string main = display.WaitForWindow("^Fennick Order Processing - My Shop$", 90);
    ASSERT_NE(main, "") << vqtest::ReadWholeFile(output);
    std::smatch places;
    const std::regex told("tick-all ([0-9]+) ([0-9]+) print ([0-9]+) ([0-9]+)");
    std::string said;
    vqtest::WaitFor(
        [&] {
            said = vqtest::ReadWholeFile(output);
            return std::regex_search(said, places, told);
        },
        std::chrono::seconds(90), std::chrono::milliseconds(100));
    ASSERT_FALSE(places.empty()) << said;
    // Where the child said, inside the window.
    auto click = [&](int x, int y) {
        return display
                   .Run({"xdotool", "mousemove", "--window", main, std::to_string(x), std::to_string(y),
                         "click", "1"})
                   .exitCode == 0;
    };
    const int printX = std::stoi(places[3]);
    const int printY = std::stoi(places[4]);
    ASSERT_TRUE(click(std::stoi(places[1]), std::stoi(places[2])));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(click(printX, printY));

    const std::string box = display.WaitForWindow("^Fennick Order Processing$", 30);
    ASSERT_NE(box, "") << vqtest::ReadWholeFile(output);
    // Pictures of the window until it closes; the user clicks "Print Invoices" again and presses
    // Escape on the window once the bar has moved.
    std::vector<DpLook> looks;
    bool userTried = false;
    size_t lookedBeforeTry = 0;
    for (int shot = 0; display.IsViewable(box) && shot < 400; ++shot) {
        const std::string png = (pictures / ("box-" + std::to_string(shot) + ".png")).string();
        if (!display.Screenshot(png, box))
            continue;
        const DpLook look = DpLookAt(png);
        looks.push_back(look);
        if (!userTried && look.filled > 0.1) {
            userTried = true;
            lookedBeforeTry = looks.size();
            EXPECT_TRUE(click(printX, printY));
            EXPECT_TRUE(display.TypeKeys(box, "Escape"));
            display.Screenshot((pictures / "screen.png").string());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(display.WaitUntilGone(box, 120));
    ASSERT_TRUE(userTried) << "the bar never moved";
    EXPECT_GT(looks.size(), lookedBeforeTry + 2) << "the window stays after the click and the key";

    // Text in every picture; the bar seen part filled, growing.
    ASSERT_FALSE(looks.empty());
    std::vector<double> partFilled;
    for (const DpLook& look : looks) {
        EXPECT_TRUE(look.text) << "the window's text is drawn";
        if (look.filled > 0.02 && look.filled < 0.95)
            partFilled.push_back(look.filled);
    }
    ASSERT_GE(partFilled.size(), 2u) << "the bar is seen moving";
    EXPECT_LT(partFilled.front(), partFilled.back());
    EXPECT_TRUE(std::is_sorted(partFilled.begin(), partFilled.end()));

    // One run: every order printed once, in one PDF; the click and the key in the meantime started
    // nothing, and the order list is still open.
    size_t pdfs = 0;
    vqtest::WaitFor(
        [&] {
            pdfs = 0;
            for (const auto& entry : fs::directory_iterator(printed))
                pdfs += entry.path().extension() == ".pdf";
            return pdfs > 0;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(250));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(pdfs, 1u);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE nInvoiceStatus = 1"), "50");
    EXPECT_TRUE(fs::exists(ProgramFolder() + "/_dwdBatchPrint0.html"));
    EXPECT_FALSE(fs::exists(ProgramFolder() + "/_dwdBatchPrint1.html")) << "a second run";
    ASSERT_TRUE(display.IsRunning(program)) << vqtest::ReadWholeFile(output);

    ASSERT_TRUE(display.TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display.WaitExit(program, 60), 0) << vqtest::ReadWholeFile(output);
}

} // namespace
