#pragma once
// Order-tracking pages: per order a page made from the tracking template is uploaded by FTP as
// "_ZV_" + order number + ".html" into a folder of the shop's web site, with a failure page beside
// them; the shop's own pages find them through the tracking snippet. Settings are kept per site.
#include "Main/orders/OrderServices.h"
#include "Platform/Afx/String.h"

class CTrackOptions : public COrderTrackingService {
public:
    static constexpr const char* kSubkey = "\\TrackOrders";
    // What the password box shows for a stored password: never the password, nor its length.
    static constexpr const char* kPasswordMask = "XXXXXXXXXXXX";
    static constexpr const char* kPagePattern = "_ZV_*.html";

    // The installed service: of no site, loads nothing; each upload loads its own site's settings.
    CTrackOptions() = default;
    // Loads the settings of `site`.
    explicit CTrackOptions(const CString& site);

    void LoadSettings();
    // Refuses (with its message) a web address that does not start with "http://"; otherwise
    // writes the values for the site. False when refused or the write failed.
    bool SaveSettings();

    // Uploads a page for each order that has lines, with the stored settings of `site`; the lines
    // of the run are shown in the results window at the end. Settings edited and not saved are not
    // used.
    void SendTrackingDetails(const CString& site, const CString& orderIds, const CString& currencySymbol,
                             long tickedCount, const std::vector<CViewField*>& fields, bool pricesIncludeVAT,
                             int currentView, COrdersWindowSide* window) override;
    // After asking, deletes every tracking page from the folder on the server.
    void RemoveTrackingFiles();

    // The folder part of the remote names: empty for an empty folder, else the folder with a
    // separator ("\" when it holds one anywhere, else "/") unless it ends with one.
    static CString RemotePrefix(const CString& folder);
    // An order number that could steer the upload out of the folder (a separator, "..", a control
    // character) or is empty.
    static bool IsUnsafeOrderNumber(const CString& number);

    BOOL m_bConfirmEachOrder = TRUE;
    CString m_sFtpServer;
    BOOL m_bPassiveFTP = TRUE;
    CString m_sUsername;
    CString m_sPassword;
    CString m_sFtpDirectory = ".";
    CString m_sWebsite = "http://";
    CString m_sTemplate;
    CString m_sTemplate2;
    BOOL m_bSetMemo = TRUE;
    CString m_sMemoValue;
    // Not a page value: the port of the server, 21 unless "Ftp Port" names another.
    long m_nFtpPort = 21;

    // What the password box shows, and whether the user typed in it.
    CString m_sPasswordBox;
    bool m_bPasswordEdited = false;
    // The orders window's current view, for the order loader.
    int m_nCurrentView = 0;
    int m_nPageIndex = 0;

private:
    void Upload(const CString& orderIds, long tickedCount, const std::vector<CViewField*>& fields,
                bool pricesIncludeVAT);
    bool UploadOrderPage(long nOrderSeq, const CString& prefix, void* connection,
                         const std::vector<CViewField*>& fields, bool pricesIncludeVAT, long& attempted,
                         long total);

    // Whose settings these are: they live under "\TrackOrders\<site>".
    CString m_sSite;
    // The orders window of the run, whose information bar follows the orders; none without one.
    COrdersWindowSide* m_pWindow = nullptr;
};
