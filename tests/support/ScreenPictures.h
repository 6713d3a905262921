#pragma once
// Reading screenshots of the on-display tests (those built with Qt).
#include "support/XDisplay.h"

#include <QImage>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace vqtest {

// Where a display test keeps its pictures: <builtIn>/<name>, emptied once for the run. Copies of a test
// run at once (a test repeated to find what fails by chance) each name their own base folder in
// VQ_SCREENSHOT_FOLDER, or one would empty the folder the other is writing.
inline std::string FreshPicturesFolder(const std::string& builtIn, const std::string& name) {
    const char* chosen = std::getenv("VQ_SCREENSHOT_FOLDER");
    const std::filesystem::path folder = std::filesystem::path(chosen && *chosen ? chosen : builtIn) / name;
    // Emptied once a run: the pictures of a test that failed earlier in it stay to be looked at.
    static std::set<std::string> emptied;
    if (emptied.insert(folder.string()).second)
        std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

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
