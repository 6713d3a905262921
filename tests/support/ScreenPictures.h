#pragma once
// Reading screenshots of the on-display tests (those built with Qt).
#include "support/XDisplay.h"

#include <QImage>
#include <QString>

#include <string>

namespace vqtest {

// The rows of the picture's area holding dark (text) pixels, counted as runs of such rows.
inline int CountTextLines(const std::string& png, const WindowGeometry& area) {
    const QImage picture(QString::fromStdString(png));
    int lines = 0;
    bool inLine = false;
    for (int y = area.y; y < area.y + area.height && y < picture.height(); ++y) {
        int dark = 0;
        for (int x = area.x; x < area.x + area.width && x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 96;
        const bool text = dark >= 3;
        lines += text && !inLine;
        inLine = text;
    }
    return lines;
}

} // namespace vqtest
