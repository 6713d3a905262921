/*
 * Paints the scheduler's icons at run time and registers them under their resource ids.
 * RegisterAutomationIcons calls Draw once per icon with a disc colour and a callback that paints
 * the white mark on top. The marks are laid out in a 32 by 32 square centred on (16, 16), which
 * Draw scales to each picture size.
 */
#include "Automation/AutomationIcons.h"

#include "Automation/AutomationDialogIds.h"
#include "Platform/Ui/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <mutex>

namespace {

// A clock face on a coloured disc; the mark inside tells the state apart.
QIcon Draw(const QColor& disc, const std::function<void(QPainter&)>& mark) {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // From here on coordinates and pen widths are in 32nds of the picture: at size 16 the
        // factor is 0.5, so the mark's pen of 3 comes out 1.5 pixels wide.
        painter.scale(size / 32.0, size / 32.0);
        painter.setPen(QPen(QColor(40, 40, 40), 2));
        painter.setBrush(disc);
        painter.drawEllipse(QRectF(2, 2, 28, 28));
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::white);
        mark(painter);
        // Painting has to end before the icon takes its copy of the pixmap.
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

void Hands(QPainter& painter) {
    painter.drawLine(QPointF(16, 16), QPointF(16, 8));
    painter.drawLine(QPointF(16, 16), QPointF(22, 19));
}

} // namespace

void RegisterAutomationIcons() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterIcon(IDI_AUTOMATION, Draw(QColor(30, 90, 170), Hands));
        RegisterIcon(IDI_TRAY_IDLE, Draw(QColor(40, 140, 60), Hands));
        RegisterIcon(IDI_TRAY_DOWNLOADING, Draw(QColor(30, 110, 200), [](QPainter& painter) {
                         painter.drawLine(QPointF(16, 7), QPointF(16, 23));
                         painter.drawLine(QPointF(10, 17), QPointF(16, 23));
                         painter.drawLine(QPointF(22, 17), QPointF(16, 23));
                     }));
        RegisterIcon(IDI_TRAY_PAUSED, Draw(QColor(200, 130, 30), [](QPainter& painter) {
                         painter.drawLine(QPointF(12, 9), QPointF(12, 23));
                         painter.drawLine(QPointF(20, 9), QPointF(20, 23));
                     }));
        RegisterIcon(IDI_TRAY_PROCESSING, Draw(QColor(120, 60, 170), [](QPainter& painter) {
                         painter.drawEllipse(QRectF(12, 12, 8, 8));
                         for (int spoke = 0; spoke < 4; ++spoke) {
                             // Without save and restore the shift and the turn would add up from
                             // line to line. Each line crosses the centre, so 0, 45, 90 and 135
                             // degrees give eight spokes.
                             painter.save();
                             painter.translate(16, 16);
                             painter.rotate(45.0 * spoke);
                             painter.drawLine(QPointF(-9, 0), QPointF(9, 0));
                             painter.restore();
                         }
                     }));
        // The disc has the same green as the idle icon, so only the tick tells the two apart.
        RegisterIcon(IDI_TRAY_FINISHING, Draw(QColor(40, 140, 60), [](QPainter& painter) {
                         QPainterPath tick;
                         tick.moveTo(9, 17);
                         tick.lineTo(14, 22);
                         tick.lineTo(23, 10);
                         // Draw leaves a white brush set, which would fill the open tick to a
                         // solid triangle.
                         painter.setBrush(Qt::NoBrush);
                         painter.drawPath(tick);
                     }));
    });
}
