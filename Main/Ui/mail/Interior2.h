#pragma once
// The quick setup wizard's documents page: printers and stationery of invoices and packing lists
// (the stationery picks the template), and the two label pictures, the postage impression (PPI)
// with the user's number written on it and the seller's logo, each registered as a text macro.
#include "Common/Ui/HyperLink.h"
#include "Main/Ui/orders/PrinterList.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/PropertyPageEx.h"

class CInterior2 : public CPropertyPageEx {
public:
    // `site`: whose document templates the stationery sets when they are kept per site.
    explicit CInterior2(const CString& site);

    BOOL OnSetActive() override;
    // Takes the typed values and checks the printer choice; the wizard's Finish stores them.
    BOOL OnKillActive() override;

    // Reads the printers, stationery, PPI and logo settings and remembers them as the values at
    // start.
    void LoadSettings();
    // Writes the settings; makes a new PPI picture when the number or class changed since the
    // page opened (or the macro holds the placeholder), a new logo when the file changed.
    void SaveSettingsAndPictures();

    // `base` + n + ".jpg" for the smallest n from 0 to 32766 whose file does not exist; empty when
    // all do, with the last name tried in `lastTried`.
    static CString NextFreePictureName(const CString& base, CString& lastTried);
    // Points the text macro `field` at `value`: its first row is updated where its condition
    // matches, or a row without a condition is added. False when the statement failed.
    static bool SetLabelMacro(const CString& field, const CString& description, const CString& value);
    // The base picture of a postage class and where its number goes; classes above 4 are first
    // class.
    static CString PPIBasePicture(long ppiClass, int& left);
    // The page beside the programs that the two links open: what the label pictures are for.
    static CString GetLabelPicturesPage();

    CString m_strInvoicePrinter;
    CString m_strPackingListPrinter;
    // Whether the documents are kept as PDFs, and where: both printer boxes show it.
    PrinterChoice m_printing;
    int m_nPackingListStationery = 0;
    int m_nInvoiceStationery = 0;
    CString m_strLogoFile;
    int m_bUseLogo = FALSE;
    int m_bUsePPI = FALSE;
    CString m_strPPINumber;
    int m_nPPIClass = -1;

    int m_nPackingListStationeryAtStart = 0;
    int m_nInvoiceStationeryAtStart = 0;
    CString m_strLogoFileAtStart;
    CString m_strPPINumberAtStart;
    int m_nPPIClassAtStart = -1;
    PrinterChoice m_printingAtStart;

    static constexpr const char* kPPIMacro = "[%LABEL_PPI%]";
    static constexpr const char* kLogoMacro = "[%LABEL_LOGO%]";
    static constexpr const char* kPPIDescription =
        "Printed Postage Impression (PPI) image file (as a JPG or GIF)";
    static constexpr const char* kLogoDescription = "Logo to put on the label (as a JPG or GIF image file)";

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void EnableControls();
    // The PDF choice holds for every document: the other box follows it there and back.
    void OnPrinterChanged(int changed);
    void OnBrowseLogo();
    void MakePPIPicture();
    void MakeLogoPicture();

    CHyperLink m_link1;
    CHyperLink m_link2;
    CComboBox m_packingListPrinters;
    CComboBox m_invoicePrinters;
    CComboBox m_ppiClasses;
    CString m_strSite;
};
