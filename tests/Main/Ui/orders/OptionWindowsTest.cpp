// The document options page, the report options page and the remote server details, offscreen:
// each shows its values, runs its commands and keeps its values through OK; the document pages'
// label stationery link opens its delivered page. The test upload goes to a real FTP server on
// 127.0.0.1.
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/Ui/orders/RemoteServerDlg.h"
#include "Main/Ui/orders/ReportOptions.h"
#include "Main/Ui/orders/ReportOptionsPage.h"

#include "Common/Files/DocumentPrinting.h"
#include "Common/Files/PrintToFolder.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/ServiceDialogIds.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Common/Ui/HyperLink.h"
#include "Common/Ui/SendResultsDlg.h"
#include "Platform/Print/HtmlPrint.h"
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Ui/QtText.h"
#include "support/AfxText.h"
#include "support/FakeDesktop.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

using vqtest::Text;

// These windows keep their settings in the registry keys and look for their files in the program
// folder. The tests therefore write both before a window is built, let the modal hook act as the
// user, and read the registry again after OK. A fake desktop supplies the printers, so the lists
// have the same two entries on every machine.
class OptionWindowsTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
        // After the window services, which bring the desktop of the toolkit.
        desktop.emplace();
        // The order matters: "Office Laser" is the first, and the report page falls back on it
        // when a stored printer is missing.
        desktop->printers = {"Office Laser", "Labels"};
        // Several tests write their own files into this folder before they open a page.
        fs::create_directories(ProgramFolder());
    }
    // Works on the Qt button behind the control. The cast is not checked, so the id has to name a
    // button. Qt ignores a click on a disabled button, so a test that depends on the button being
    // usable checks that separately.
    static void Click(CWnd& window, int id) {
        CWnd* control = window.GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        static_cast<QAbstractButton*>(control->GetWidget())->click();
    }
    // Tells whether the control itself was hidden. Unlike isVisible(), it does not depend on the
    // windows around it being on the screen.
    static bool Visible(CWnd& window, int id) { return !window.GetDlgItem(id)->GetWidget()->isHidden(); }
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->GetWidget()->isEnabled(); }
    // A box in the third, undecided state counts as not checked.
    static bool Checked(CWnd& window, int id) { return window.IsDlgButtonChecked(id) == BST_CHECKED; }
    static QComboBox* Combo(CWnd& window, int id) {
        return static_cast<QComboBox*>(window.GetDlgItem(id)->GetWidget());
    }

    // The reverse of SetUp(): the fake desktop goes before the window services that it was put on
    // top of.
    void TearDown() override {
        desktop.reset();
        UiTest::TearDown();
    }

    // Optional, because it can be built only after the base class has set up and has to be gone
    // before that is taken down.
    std::optional<vqtest::FakeDesktop> desktop;
};

TEST_F(OptionWindowsTest, DocumentPageShowsItsSettingsChangesTheSetAndSavesOnOk) {
    CRegistryKey registry;
    // The key is the page's caption with a backslash in front, so the values written here are the
    // ones that the page finds.
    const char* subkey = "\\Invoice Options";
    registry.WriteString(RegKeyOrderProcessing, subkey, "ReportPrinter", "Labels");
    // 3 is the choice of the other sets, which needs a file of template sets. There is none here,
    // so the page has to turn it into label stationery.
    registry.WriteLong(RegKeyOrderProcessing, subkey, "ReportPaperType", 3);
    // The number of documents in a part is stored apart from the switch that puts it to use. Only
    // the number is written here, so the field starts disabled.
    registry.WriteLong(RegKeyOrderProcessing, subkey, "ReportsOutputToPrinter", 25);
    CReportOptionsPage page("Shop1", "", "Invoice", "Invoice Options", "Templates\\InvoiceStandard.html");
    CPropertySheet sheet("Options");
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(Text(FromQt(Combo(page, IDC_REPORT_PRINTER)->currentText())), "Labels");
        // No template-set file: the other set is gone and its stored choice became label stationery.
        EXPECT_FALSE(Visible(page, IDC_REPORT_SET_OTHER));
        EXPECT_FALSE(Visible(page, IDC_REPORT_OTHER_SETS));
        EXPECT_TRUE(Checked(page, IDC_REPORT_SET_LABEL));
        EXPECT_TRUE(Visible(page, IDC_REPORT_USE_REPRINT));
        EXPECT_FALSE(Visible(page, IDC_REPORT_USE_SUPPLIERS));
        EXPECT_FALSE(Enabled(page, IDC_REPORT_PARTS));
        Click(page, IDC_REPORT_OUTPUT_IN_PARTS);
        EXPECT_TRUE(Enabled(page, IDC_REPORT_PARTS));
        Click(page, IDC_REPORT_SET_DOCWALLETS);
        // Choosing a set changes the template with it: InvoiceStandard becomes InvoiceDocWallets
        // in the same folder.
        EXPECT_EQ(Text(page.GetDlgItemText(IDC_REPORT_TEMPLATE)), "Templates\\InvoiceDocWallets.html");
        Click(window, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(Text(registry.ReadString(RegKeyOrderProcessing, subkey, "ReportTemplate", "")),
              "Templates\\InvoiceDocWallets.html");
    // The stored choice goes from 3 to 1, the number for the document wallets.
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, subkey, "ReportPaperType", -1), 1);
    // The switch was ticked in the hook and is now stored, and the 25 from the registry has come
    // through the page unchanged.
    EXPECT_TRUE(registry.ReadBool(RegKeyOrderProcessing, subkey, "ReportsOutputToPrinterEnabled", false));
    EXPECT_EQ(page.m_settings.GetPrintBatchSize(), 25);
}

// Each document page's label stationery link opens the page delivered beside the programs, which
// names the template that the page's label stationery choice prints from.
TEST_F(OptionWindowsTest, TheLabelStationeryLinkOpensTheDeliveredPageOnOurLabelTemplates) {
    // The link points into the program folder, which is a folder of the test here, so the
    // delivered help pages are copied there first.
    fs::copy(VQ_PROGRAMS_FOLDER "/Help", ProgramFolder() + "/Help", fs::copy_options::recursive);
    const struct {
        const char* name;
        const char* caption;
        const char* defaultTemplate;
    } documents[] = {
        {"Invoice", "Invoice Options", "Templates\\InvoiceStandard.html"},
        {"Packing List", "Packing List Options", "Templates\\PackingListStandard.html"},
        {"Purchase Order", "Purchase Order Options", "Templates\\PurchaseOrderStandard.html"},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.name);
        CReportOptionsPage page("Shop1", "", d.name, d.caption, d.defaultTemplate);
        CPropertySheet sheet("Options");
        sheet.AddPage(&page);
        CWnd::SetModalHook([&](CWnd& window) {
            // To look at the page on a real display (QT_QPA_PLATFORM=xcb under the screenshot tool).
            if (const char* hold = std::getenv("VQ_HOLD_WINDOWS_MS"))
                vqtest::ProcessEventsFor(std::atoi(hold));
            auto* link = dynamic_cast<CHyperLink*>(page.GetDlgItem(IDC_REPORT_LINK));
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(Text(link->GetURL()), ProgramFolder() + "/Help/LabelStationery.html");
            ASSERT_TRUE(fs::is_regular_file(link->GetURL().GetString()));
            const std::string text = vqtest::ReadWholeFile(link->GetURL().GetString());
            // 2 is the label stationery set. The template is stored with its folder, while the
            // help page is searched for the file name alone, so the folder is taken off first.
            CString labels = page.m_settings.GetSetTemplate(2);
            labels.Replace("Templates\\", "");
            EXPECT_NE(text.find(labels.GetString()), std::string::npos) << labels.GetString();
            Click(window, IDCANCEL);
        });
        sheet.DoModal();
    }
}

// Chooses an entry as the user does, which the page hears of.
void ChooseEntry(QComboBox* combo, const char* text) {
    // Qt compares the whole text here and gives -1 when there is no such entry.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
    // Qt sends activated only when a user picks an entry. Setting the index from code does not
    // send it, so it is sent by hand.
    emit combo->activated(index);
}

TEST_F(OptionWindowsTest, DocumentPagesKeepThePdfsInAFolderUntilAPrinterIsChosenAgain) {
    CRegistryKey registry;
    registry.WriteString(RegKeyOrderProcessing, "\\Invoice Options", "ReportPrinter", "Labels");
    // The test does not create this folder itself, and its name holds a blank.
    const std::string folder = Path("kept pdfs");
    vqtest::ScriptedMessageBoxes boxes;
    {
        CReportOptionsPage page("Shop1", "", "Invoice", "Invoice Options", "Templates\\InvoiceStandard.html");
        CPropertySheet sheet("Options");
        sheet.AddPage(&page);
        CWnd::SetModalHook([&](CWnd& window) {
            QComboBox* printers = Combo(page, IDC_REPORT_PRINTER);
            // The two printers and, after them, the entry for keeping the PDFs.
            ASSERT_EQ(printers->count(), 3);
            EXPECT_EQ(Text(FromQt(printers->itemText(2))), kKeepAsPdfChoice);
            EXPECT_EQ(Text(FromQt(printers->currentText())), "Labels");
            EXPECT_FALSE(Enabled(page, IDC_REPORT_PDF_FOLDER));
            EXPECT_FALSE(Enabled(page, IDC_REPORT_PDF_BROWSE));
            // The folder fields can be used only while this entry is chosen.
            ChooseEntry(printers, kKeepAsPdfChoice);
            EXPECT_TRUE(Enabled(page, IDC_REPORT_PDF_FOLDER));
            EXPECT_TRUE(Enabled(page, IDC_REPORT_PDF_BROWSE));
            // Refused, the page still open: no folder, then one that depends on where the program runs.
            for (const char* bad : {"", "printed"}) {
                page.SetDlgItemText(IDC_REPORT_PDF_FOLDER, bad);
                Click(window, IDOK);
                // A refused OK leaves the sheet running. Each of the two bad entries gives one
                // message, which makes the two boxes checked after the sheet has closed.
                ASSERT_TRUE(window.ContinueModal()) << bad;
            }
            page.SetDlgItemText(IDC_REPORT_PDF_FOLDER, folder.c_str());
            Click(window, IDOK);
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "Please choose the folder to keep the PDF files in.");
    EXPECT_EQ(boxes.Shown()[1].text,
              "Please give the whole path of the folder for the PDF files, starting with /.");
    // The folder is kept in one place for all documents, not under the key of the invoices.
    EXPECT_EQ(Text(ReadPrintToFolder()), folder);
    // The printer stays for when one is chosen again.
    EXPECT_EQ(Text(registry.ReadString(RegKeyOrderProcessing, "\\Invoice Options", "ReportPrinter", "")),
              "Labels");

    // A print lands in the folder as a PDF.
    const std::string html = Path("invoice-41.html");
    vqtest::WriteWholeFile(html, "<html><body><h1>Invoice 41</h1></body></html>");
    // The call names a printer, but while a folder is set the print goes there instead. The PDF
    // takes its name from the HTML file: invoice-41.html gives invoice-41.pdf.
    ASSERT_TRUE(PrintHtmlFile(html.c_str(), "Labels", PrintMethodRender));
    EXPECT_TRUE(fs::exists(folder + "/invoice-41.pdf"));

    // Two pages open at once, both showing the PDFs; the printer chosen on one holds, the other
    // page, left alone, does not undo it.
    {
        CReportOptionsPage invoices("Shop1", "", "Invoice", "Invoice Options",
                                    "Templates\\InvoiceStandard.html");
        CReportOptionsPage packingLists("Shop1", "", "Packing List", "Packing List Options",
                                        "Templates\\PackingListStandard.html");
        CPropertySheet sheet("Options");
        sheet.AddPage(&invoices);
        sheet.AddPage(&packingLists);
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Text(FromQt(Combo(invoices, IDC_REPORT_PRINTER)->currentText())), kKeepAsPdfChoice);
            EXPECT_EQ(Text(invoices.GetDlgItemText(IDC_REPORT_PDF_FOLDER)), folder);
            // The second page is brought up so that it too has read the folder and shows the PDFs.
            // Only then does the test prove that OK on this untouched page does not write the
            // folder back.
            sheet.SetActivePage(1);
            EXPECT_EQ(Text(FromQt(Combo(packingLists, IDC_REPORT_PRINTER)->currentText())), kKeepAsPdfChoice);
            sheet.SetActivePage(0);
            ChooseEntry(Combo(invoices, IDC_REPORT_PRINTER), "Office Laser");
            EXPECT_FALSE(Enabled(invoices, IDC_REPORT_PDF_FOLDER));
            Click(window, IDOK);
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    // Still the two from the first sheet: with a printer chosen, no folder is asked for.
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(Text(ReadPrintToFolder()), "");
    EXPECT_EQ(Text(registry.ReadString(RegKeyOrderProcessing, "\\Invoice Options", "ReportPrinter", "")),
              "Office Laser");
    // The next print goes to the printer.
    std::vector<HtmlPrintJob> jobs;
    // The hook takes the job in place of a printer. The result it returns, as constructed, counts
    // as a success.
    SetHtmlPrintHook([&](const HtmlPrintJob& job) {
        jobs.push_back(job);
        return HtmlPrintResult();
    });
    EXPECT_TRUE(PrintHtmlFile(html.c_str(), "Office Laser", PrintMethodRender));
    // The hook refers to the local list of jobs, so it is removed before that goes.
    SetHtmlPrintHook(nullptr);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(Text(jobs[0].printer), "Office Laser");
    // An empty folder marks a job that goes to the printer.
    EXPECT_EQ(Text(jobs[0].keepFolder), "");
}

TEST_F(OptionWindowsTest, PurchaseOrderPageOffersItsSetsAndSuppliersAndRefusesZeroDocumentsPerPart) {
    // One set of its own for this kind of document: Type is the same text as the document name
    // given to the page, and File is the template without its folder.
    vqtest::WriteWholeFile(ProgramFolder() + "/VQ_FennickTemplates.ini",
                           "[One]\r\nName=Own set\r\nType=Purchase Order\r\nFile=OwnPO.html\r\n");
    CRegistryKey registry;
    const char* subkey = "\\Purchase Order Options";
    // The number of the supplier is stored, but the switch that uses it is not, so the page shows
    // "2" in a disabled box.
    registry.WriteString(RegKeyOrderProcessing, subkey, "ReportsSupplierToUse", "2");
    CReportOptionsPage page("Shop1", "", "Purchase Order", "Purchase Order Options",
                            "Templates\\PurchaseOrderStandard.html");
    CPropertySheet sheet("Options");
    sheet.AddPage(&page);
    vqtest::ScriptedMessageBoxes boxes;
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_TRUE(Visible(page, IDC_REPORT_USE_SUPPLIERS));
        EXPECT_FALSE(Enabled(page, IDC_REPORT_SUPPLIER));
        EXPECT_EQ(Text(FromQt(Combo(page, IDC_REPORT_SUPPLIER)->currentText())), "2");
        EXPECT_FALSE(Visible(page, IDC_REPORT_USE_REPRINT));
        EXPECT_EQ(Combo(page, IDC_REPORT_OTHER_SETS)->count(), 1);
        Click(page, IDC_REPORT_SET_OTHER);
        // The page puts the Templates folder in front of the bare file name from the set.
        EXPECT_EQ(Text(page.GetDlgItemText(IDC_REPORT_TEMPLATE)), "Templates\\OwnPO.html");
        EXPECT_TRUE(Enabled(page, IDC_REPORT_OTHER_SETS));
        // Zero lies just below the lowest number allowed, 1.
        page.SetDlgItemText(IDC_REPORT_PARTS, "0");
        Click(window, IDOK);
        // The refused OK has left the sheet open, so it needs a Cancel to end. If OK were accepted
        // by mistake, this would be skipped and the result below would be IDOK.
        if (window.ContinueModal())
            Click(window, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Please enter an integer between 1 and 10000.");
    // The default comes back, so nothing was written: the template picked on the page is lost with
    // the Cancel.
    EXPECT_EQ(Text(registry.ReadString(RegKeyOrderProcessing, subkey, "ReportTemplate", "<none>")), "<none>");
}

TEST_F(OptionWindowsTest, ReportPageListsPrintersAndGroupingsAndHandsTheGroupingBack) {
    // Two fields to group by. The second has a class, whose title is put in front of its name, so
    // it is listed as "Shipping and Handling :: Method".
    vqtest::WriteWholeFile(ProgramFolder() + "/VQ_FennickOrderFields.ini",
                           "[Field1]\r\nID=1\r\nName=Customer\r\nFieldSQL=sCustomer\r\n"
                           "[Field2]\r\nID=2\r\nName=Method\r\nClass=7\r\nFieldSQL=sMethod\r\n");
    CRegistryKey registry;
    // A printer that is not among the two of the fake desktop. The page has to show the first one
    // instead.
    registry.WriteString(RegKeyOrderProcessing, "\\Sales", "ReportPrinter", "No Longer Here");
    CReportOptions page;
    // The grouping is handed over by its shown name, without its SQL, which the page has to find
    // again from the field file.
    page.m_values.m_Contents.sSalesGroupingName = "Shipping and Handling :: Method";
    page.m_values.m_Contents.bSalesIncludeOrders = true;
    CPropertySheet sheet("Options");
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(Text(FromQt(Combo(page, IDC_REPORTS_PICKING_PRINTER)->currentText())), "Office Laser");
        EXPECT_EQ(Text(FromQt(Combo(page, IDC_REPORTS_SALES_PRINTER)->currentText())), "Office Laser");
        QComboBox* grouping = Combo(page, IDC_REPORTS_GROUPING);
        // The two fields from the file and one further entry.
        EXPECT_EQ(grouping->count(), 3);
        EXPECT_EQ(Text(FromQt(grouping->currentText())), "Shipping and Handling :: Method");
        // The time of each report can be used only while its orders are included. That is set
        // above for the sales but not for the picking list, until the click below.
        EXPECT_FALSE(Enabled(page, IDC_REPORTS_PICKING_TIME));
        EXPECT_TRUE(Enabled(page, IDC_REPORTS_SALES_TIME));
        Click(page, IDC_REPORTS_PICKING_ORDERS);
        EXPECT_TRUE(Enabled(page, IDC_REPORTS_PICKING_TIME));
        Click(page, IDC_REPORTS_PICKING_SORT3);
        Click(window, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // Found through the name of the chosen grouping: Field2 has sMethod as its FieldSQL.
    EXPECT_EQ(Text(page.m_values.m_Contents.sSalesGroupingSQL), "sMethod");
    EXPECT_TRUE(page.m_values.m_Contents.bPickingIncludeOrders);
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "\\PickingList", "ReportsSortBy", -1), 3);
    // OK has replaced the missing printer by the one that the page showed in its place.
    EXPECT_EQ(Text(registry.ReadString(RegKeyOrderProcessing, "\\Sales", "ReportPrinter", "")),
              "Office Laser");
}

// The report boxes offer the PDFs as the document pages do; the choice holds for every report, so
// the four boxes move together.
TEST_F(OptionWindowsTest, ReportPageKeepsThePdfsInAFolderInEveryBoxOrNone) {
    const std::string folder = Path("kept pdfs");
    // Set before the page is built, so that all four boxes start with the PDFs although a printer
    // is stored for the sales.
    ASSERT_TRUE(WritePrintToFolder(folder.c_str()));
    CRegistryKey registry;
    registry.WriteString(RegKeyOrderProcessing, "\\Sales", "ReportPrinter", "Labels");
    // The order of this list is the order of the texts that the lambda below returns: picking,
    // sales, product, profit.
    const int boxes[] = {IDC_REPORTS_PICKING_PRINTER, IDC_REPORTS_SALES_PRINTER, IDC_REPORTS_PRODUCT_PRINTER,
                         IDC_REPORTS_PROFIT_PRINTER};
    const auto shown = [&](CWnd& page) {
        std::vector<std::string> texts;
        for (int id : boxes)
            texts.push_back(Text(FromQt(Combo(page, id)->currentText())));
        return texts;
    };
    const std::vector<std::string> allPdfs(4, kKeepAsPdfChoice);
    vqtest::ScriptedMessageBoxes messages;
    {
        CReportOptions page;
        CPropertySheet sheet("Options");
        sheet.AddPage(&page);
        CWnd::SetModalHook([&](CWnd& window) {
            QComboBox* sales = Combo(page, IDC_REPORTS_SALES_PRINTER);
            ASSERT_EQ(sales->count(), 3);
            EXPECT_EQ(Text(FromQt(sales->itemText(2))), kKeepAsPdfChoice);
            EXPECT_EQ(shown(page), allPdfs);
            EXPECT_EQ(Text(page.GetDlgItemText(IDC_REPORTS_PDF_FOLDER)), folder);
            EXPECT_TRUE(Enabled(page, IDC_REPORTS_PDF_FOLDER));
            EXPECT_TRUE(Enabled(page, IDC_REPORTS_PDF_BROWSE));
            // A printer in one box: every box back to its own printer.
            ChooseEntry(Combo(page, IDC_REPORTS_PRODUCT_PRINTER), "Labels");
            // Product has the printer just picked and sales the "Labels" from its key. Picking and
            // profit have nothing stored and take the first printer.
            EXPECT_EQ(shown(page),
                      (std::vector<std::string>{"Office Laser", "Labels", "Labels", "Office Laser"}));
            EXPECT_FALSE(Enabled(page, IDC_REPORTS_PDF_FOLDER));
            EXPECT_FALSE(Enabled(page, IDC_REPORTS_PDF_BROWSE));
            Click(window, IDOK);
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    // Choosing a printer in one box and pressing OK clears the folder, which ends the keeping of
    // PDFs for the document pages as well.
    EXPECT_EQ(Text(ReadPrintToFolder()), "");
    EXPECT_EQ(Text(registry.ReadString(RegKeyOrderProcessing, "\\Product", "ReportPrinter", "")), "Labels");

    // The PDFs chosen in one box: all four show them, and a folder is asked for.
    {
        CReportOptions page;
        CPropertySheet sheet("Options");
        sheet.AddPage(&page);
        CWnd::SetModalHook([&](CWnd& window) {
            // A new page reads the same four printers back, so OK has kept what each box showed.
            EXPECT_EQ(shown(page),
                      (std::vector<std::string>{"Office Laser", "Labels", "Labels", "Office Laser"}));
            ChooseEntry(Combo(page, IDC_REPORTS_PROFIT_PRINTER), kKeepAsPdfChoice);
            EXPECT_EQ(shown(page), allPdfs);
            EXPECT_TRUE(Enabled(page, IDC_REPORTS_PDF_FOLDER));
            page.SetDlgItemText(IDC_REPORTS_PDF_FOLDER, "");
            Click(window, IDOK);
            // Without a folder the OK is refused and the sheet stays open. The second try, with
            // the folder filled in, ends it.
            ASSERT_TRUE(window.ContinueModal());
            page.SetDlgItemText(IDC_REPORTS_PDF_FOLDER, folder.c_str());
            Click(window, IDOK);
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    // One message for the whole page, though four boxes show the PDFs.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "Please choose the folder to keep the PDF files in.");
    EXPECT_EQ(Text(ReadPrintToFolder()), folder);
    // The printers stay for when one is chosen again.
    for (const char* subkey : {"\\PickingList", "\\Sales", "\\Product", "\\Profit"})
        EXPECT_NE(Text(registry.ReadString(RegKeyOrderProcessing, subkey, "ReportPrinter", "")),
                  kKeepAsPdfChoice)
            << subkey;
    // The entry for the PDFs is a choice of the page and not a printer name, so the printer picked
    // in the first sheet is still stored.
    EXPECT_EQ(Text(registry.ReadString(RegKeyOrderProcessing, "\\Product", "ReportPrinter", "")), "Labels");
}

// Adds a real FTP server whose root is a folder of the test and which logs the commands it
// receives. A test can so compare three things: what the window says, what the server was told and
// what lies in the folder.
class RemoteServerDlgTest : public OptionWindowsTest {
protected:
    void SetUp() override {
        OptionWindowsTest::SetUp();
        // A skip here leaves out the test itself, but TearDown() still runs, with no server to
        // stop.
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "python3-pyftpdlib is not installed";
        // The folder that the export path below names, as the server sees it: /orders is
        // root/orders on the disk.
        fs::create_directories(Path("root/orders"));
        server = vqtest::StartFtpServer(Path("root"), Path("commands.log"));
        dialog.m_strExportFile = "/orders/export.csv";
        dialog.m_strServer = "127.0.0.1";
        dialog.m_strUser = "orders";
        dialog.m_strPassword = "secret";
        dialog.m_bPassive = true;
        // The port is asked of the running server, so the server has to be started before the
        // dialog is filled in.
        dialog.m_nPort = server->Port();
        dialog.m_nTimeout = 30;
    }
    void TearDown() override {
        // The server is stopped before the base class ends the services of the window.
        server.reset();
        OptionWindowsTest::TearDown();
    }
    std::string Commands() const { return vqtest::ReadWholeFile(Path("commands.log")); }

    std::unique_ptr<vqtest::LoopbackServer> server;
    // Built together with the fixture, before SetUp(). Its window comes only with DoModal(), when
    // the application is there and the fields are filled.
    CRemoteServerDlg dialog;
};

TEST_F(RemoteServerDlgTest, TestUploadGoesBesideTheExportFileAndIsRemovedAgain) {
    CString assistant;
    CWnd::SetModalHook([&](CWnd& window) {
        // The hook serves two windows. The click on the test button opens the message while that
        // click is still running, so the hook is entered again with the other window, and the OK
        // for the dialog follows only when the message has been closed.
        if (&window == &dialog) {
            Click(window, IDC_REMOTE_TEST_SEND);
            Click(window, IDOK);
            return;
        }
        assistant = window.GetDlgItemText(IDC_MESSAGE_TEXT);
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Text(assistant), "File TestFile.txt has successfully been uploaded");
    const std::string commands = Commands();
    // The test file takes the place of the last part of the export path: /orders/export.csv gives
    // /orders/TestFile.txt.
    EXPECT_NE(commands.find("STOR /orders/TestFile.txt"), std::string::npos) << commands;
    EXPECT_NE(commands.find("DELE"), std::string::npos) << commands;
    // The command alone does not prove the removal, so the folder of the server is looked at too.
    EXPECT_FALSE(fs::exists(Path("root/orders/TestFile.txt")));
    // The file that was sent is written to the program folder first and stays there.
    EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/TestFile.txt"), "TestFile");
}

TEST_F(RemoteServerDlgTest, FailedUploadShowsTheTransferLines) {
    dialog.m_strPassword = "wrong";
    CString caption;
    // Starts at a count that no list can have, so the check below fails if the window with the
    // results does not appear.
    int lines = -1;
    CWnd::SetModalHook([&](CWnd& window) {
        if (&window == &dialog) {
            Click(window, IDC_REMOTE_TEST_SEND);
            Click(window, IDCANCEL);
            return;
        }
        caption = window.GetWindowText();
        // The cast is not checked: the control has to be the list widget of the results window.
        lines = static_cast<QListWidget*>(window.GetDlgItem(IDC_SEND_RESULTS_LIST)->GetWidget())->count();
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(Text(caption), "Remote file upload results");
    EXPECT_GT(lines, 0);
    // The window shows just the lines that the dialog has kept, none left out.
    EXPECT_EQ(lines, dialog.m_arrTestLines.GetSize());
    // The login was refused, so the transfer was not even asked for.
    EXPECT_EQ(Commands().find("STOR"), std::string::npos);
}

// Needs no server, as nothing is sent, so it stands on the plain fixture and also runs where the
// FTP server is not installed.
TEST_F(OptionWindowsTest, RemoteServerPortAndTimeOutRangesAreCheckedOnOk) {
    // 65535 and 9999 are the highest values accepted; 0 and the next number up are refused for
    // both. Each refused case has one bad value only, so the single message can have only one
    // cause.
    const struct {
        const char* port;
        const char* timeout;
        bool accepted;
    } cases[] = {{"21", "30", true},     {"2121", "30", true},   {"65535", "9999", true}, {"0", "30", false},
                 {"65536", "30", false}, {"21", "10000", false}, {"21", "0", false}};
    for (const auto& c : cases) {
        vqtest::ScriptedMessageBoxes boxes;
        CRemoteServerDlg range;
        CWnd::SetModalHook([&](CWnd& window) {
            window.SetDlgItemText(IDC_REMOTE_PORT, c.port);
            window.SetDlgItemText(IDC_REMOTE_TIMEOUT, c.timeout);
            Click(window, IDOK);
            // A refused value leaves the window open, and Cancel then ends it, which is the result
            // expected below.
            if (window.ContinueModal())
                Click(window, IDCANCEL);
        });
        EXPECT_EQ(range.DoModal(), c.accepted ? IDOK : IDCANCEL) << c.port << " " << c.timeout;
        EXPECT_EQ(boxes.Shown().size(), c.accepted ? 0u : 1u) << c.port << " " << c.timeout;
    }
}

} // namespace
