// The label pictures' image kit on real files: which kinds load, text lands where it is asked
// to, and the logo shrinks to its longer side keeping its proportions.
#include "Platform/Ui/ImageFiles.h"

#include "support/UiTestSupport.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <string>

namespace {

class ImageFilesTest : public vqtest::UiTest {
protected:
    // A white picture of the given size in the given format.
    CString Picture(const std::string& name, int width, int height, const char* format) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        const std::string path = Path(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), format));
        return path.c_str();
    }
    static int DarkPixels(const QImage& image, const QRect& area) {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    }
};

TEST_F(ImageFilesTest, TextIsWrittenAtItsPlaceOnlyOnBitmapsAndJpegs) {
    struct Case {
        const char* name;
        const char* format;
        bool accepted;
    } cases[] = {
        {"base.jpg", "JPG", true},      {"BASE.JPG", "JPG", true}, {"base.bmp", "BMP", true},
        {"base.png", "PNG", false}, // the label kit draws only on its two kinds
        {"base.gif.txt", "PNG", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString source = Picture(c.name, 400, 150, c.format);
        const CString destination = (Path(std::string("out_") + c.name) + ".jpg").c_str();
        EXPECT_EQ(DrawTextOnImageFile(source, destination, "HQ 12345", 215, 83, kImageFormatJpeg, 17),
                  c.accepted);
        if (!c.accepted)
            continue;
        QImageReader reader(QString::fromUtf8(destination.GetString()));
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage written = reader.read();
        ASSERT_EQ(written.size(), QSize(400, 150));
        EXPECT_GT(DarkPixels(written, QRect(215, 83, 120, 20)), 20) << "the text is there";
        EXPECT_EQ(DarkPixels(written, QRect(0, 0, 200, 80)), 0) << "and nowhere before it";
    }
    const CString source = Picture("other.jpg", 50, 50, "JPG");
    EXPECT_FALSE(DrawTextOnImageFile(source, Path("x.jpg").c_str(), "1", 0, 0, 2, 17))
        << "only JPEG is written";
    EXPECT_FALSE(DrawTextOnImageFile(Path("missing.jpg").c_str(), Path("y.jpg").c_str(), "1", 0, 0,
                                     kImageFormatJpeg, 17));
}

TEST_F(ImageFilesTest, TheLogoShrinksToItsLongerSideKeepingItsProportions) {
    struct Case {
        const char* name;
        const char* format;
        int width, height;
        QSize expected; // empty: refused
    } cases[] = {
        {"wide.png", "PNG", 300, 150, QSize(60, 30)}, // Qt writes no GIF: a PNG under that name stands in;
                                                      // the content decides the decoder.
        {"tall.gif", "PNG", 100, 400, QSize(15, 60)}, {"square.BMP", "BMP", 90, 90, QSize(60, 60)},
        {"small.jpg", "JPG", 30, 20, QSize(60, 40)},  {"logo.tif", "PNG", 100, 100, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString source = Picture(c.name, c.width, c.height, c.format);
        const CString destination = (Path(std::string("logo_") + c.name) + ".jpg").c_str();
        const bool made = ConvertImageToJpeg(nullptr, source, destination, 60);
        EXPECT_EQ(made, !c.expected.isEmpty());
        if (made) {
            EXPECT_EQ(QImage(QString::fromUtf8(destination.GetString())).size(), c.expected);
        }
    }
}

} // namespace
