/*
 * Puts a text browser into a frame control and loads local help pages into it. The frame's widget
 * owns both layout and browser, so callers must not delete them.
 */
#include "Common/Ui/HelpBrowser.h"

#include "Common/Ui/HyperLink.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/Wnd.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

QTextBrowser* CreateHelpBrowser(CWnd* frame) {
    if (!frame || !frame->GetWidget())
        return nullptr;
    auto* layout = new QVBoxLayout(frame->GetWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser(frame->GetWidget());
    // The browser's own link handling is off, so that the handler below decides where each link
    // goes.
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl& url) {
        // Relative links are resolved against the current page: "b.html" on "help/a.html" opens
        // "help/b.html".
        if (url.isLocalFile() || url.isRelative())
            browser->setSource(browser->source().resolved(url));
        else
            CHyperLink::OpenURL(FromQt(url.toString()));
    });
    layout->addWidget(browser);
    return browser;
}

void ShowHelpPage(QTextBrowser* browser, const CString& path) {
    if (!browser)
        return;
    const QString file = ToQt(path);
    // A text browser cannot list a folder; it would only warn.
    if (!QFileInfo(file).isFile()) {
        browser->clear();
        return;
    }
    browser->setSource(QUrl::fromLocalFile(file));
}
