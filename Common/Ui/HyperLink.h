#pragma once
// CHyperLink: a label drawn as an underlined blue link; a click on its text opens the address
// with the desktop's opener.
#include "Common/Ui/ControlHook.h"
#include "Platform/Ui/Size.h"
#include "Platform/Ui/Static.h"

#include <QFont>

class QPainter;

class CHyperLink : public CStatic {
public:
    CHyperLink() = default;
    ~CHyperLink() override;

    // Takes over the dialog's label and reads its text.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    void SetURL(const CString& url) { m_strURL = url; }
    // The text drawn as the link (taken from the label only when subclassing).
    void SetLinkText(const CString& text);
    const CString& GetLinkText() const { return m_strText; }
    CString GetURL() const { return m_strURL; }
    // Bold draws the text at weight 700, 2 pixels higher.
    void SetBold(BOOL bold);
    // The size of the text in the link's font; clicks outside it open nothing.
    CSize GetTextExtent();
    bool IsMouseOver() const { return m_bMouseOver; }

    void DrawItem(QPainter& painter);

    // Hands the address to xdg-open as its one argument; false when it could not be started.
    static bool OpenURL(const CString& url);

private:
    bool OnEvent(QEvent* event);
    const QFont& LinkFont();

    CString m_strText;
    CString m_strURL;
    QFont m_font;
    CSize m_extent;
    bool m_bFontCreated = false;
    bool m_bMouseOver = false;
    bool m_bExtentMeasured = false;
    bool m_bBold = false;
    QPointer<CControlHook> m_pHook;
};
