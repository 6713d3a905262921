/*
 * Paints the blank postage impressions with Qt and saves them as JPEG files. One table drives the
 * work: a row's index is the class number that PPIPictureKindOf looks up, and its measures lay out
 * the picture. The licence number itself is not drawn, just the room and the ruled line for it.
 */
#include "Main/Ui/mail/PPIPictures.h"

#include "Platform/Ui/QtText.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

constexpr int kPPIPictureHeight = 120;

// The classes drawn on the left take more room for the two-figure hour marks, so their number
// starts further right.
constexpr PPIPictureKind kPPIKinds[] = {
    {"VQ_1stppi.jpg", "1st Class", "1", 215, 440}, {"VQ_2ndppi.jpg", "2nd Class", "2", 215, 440},
    {"VQ_econppi.jpg", "Economy", "E", 215, 440},  {"VQ_24ppi.jpg", "24 Hour", "24", 331, 556},
    {"VQ_48ppi.jpg", "48 Hour", "48", 331, 556},
};

// Sizes are in pixels, so the text keeps its place in the picture whatever the screen's
// resolution.
QFont PPIFont(int pixels, bool bold) {
    QFont font("Arial");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QImage DrawPPIPicture(const PPIPictureKind& kind) {
    QImage image(kind.width, kPPIPictureHeight, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 3));
    // With a width of 440 the right edge lies at 2 + 435 = 437, and the 3-pixel pen leaves about
    // one white pixel around the frame.
    painter.drawRect(2, 2, kind.width - 5, kPPIPictureHeight - 5);
    // The class panel, to the left of the number's column.
    const int divider = kind.numberLeft - 12;
    painter.drawLine(divider, 2, divider, kPPIPictureHeight - 3);
    painter.setFont(PPIFont(64, true));
    painter.drawText(QRect(8, 4, divider - 14, 80), Qt::AlignCenter, QString::fromLatin1(kind.mark));
    painter.setFont(PPIFont(16, true));
    painter.drawText(QRect(8, 84, divider - 14, 26), Qt::AlignCenter, QString::fromLatin1(kind.className));
    // The number's column: the wording above, a ruled line under where the number is written.
    const int right = kind.width - 10;
    painter.setFont(PPIFont(20, true));
    painter.drawText(QRect(kind.numberLeft, 12, right - kind.numberLeft, 26),
                     Qt::AlignLeft | Qt::AlignVCenter, "POSTAGE PAID GB");
    painter.setFont(PPIFont(12, false));
    painter.drawText(QRect(kind.numberLeft, 44, right - kind.numberLeft, 18),
                     Qt::AlignLeft | Qt::AlignVCenter, "Printed Postage Impression");
    // The line lies at 83 + 17 + 4 = 104, just below the number's space.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(kind.numberLeft, kPPINumberTop + kPPINumberHeight + 4, right,
                     kPPINumberTop + kPPINumberHeight + 4);
    return image;
}

} // namespace

std::span<const PPIPictureKind> PPIPictureKinds() {
    return kPPIKinds;
}

const PPIPictureKind& PPIPictureKindOf(long ppiClass) {
    return ppiClass < 0 || ppiClass > 4 ? kPPIKinds[0] : kPPIKinds[ppiClass];
}

bool WritePPIBasePictures(const CString& folder) {
    const QDir dir(ToQt(folder));
    // Succeeds as well when the folder is already there.
    if (!dir.mkpath("."))
        return false;
    // Stops at the first picture that cannot be saved; those written before it stay in the folder.
    for (const PPIPictureKind& kind : kPPIKinds)
        if (!DrawPPIPicture(kind).save(dir.filePath(QString::fromLatin1(kind.file)), "JPG", 100))
            return false;
    return true;
}
