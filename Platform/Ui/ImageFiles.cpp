/*
 * Turns picture files into JPEGs, either with text drawn on them or scaled to a given size. Both
 * public functions load through LoadByExtension, which yields a 24-bit image, and end in SaveJpeg;
 * a failed load or save makes them return false.
 */
#include "Platform/Ui/ImageFiles.h"

#include "Platform/Ui/QtText.h"

#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <initializer_list>

namespace {

// The extension decides, not the content: a renamed file of another kind is refused by the load.
bool LoadByExtension(const CString& source, std::initializer_list<const char*> accepted, QImage& image) {
    const QString suffix = QFileInfo(ToQt(source)).suffix().toLower();
    bool known = false;
    // The suffix is lowercase and without its dot, so "Photo.JPG" matches "jpg"; "jpeg" is a
    // different suffix and is in neither caller's list.
    for (const char* extension : accepted)
        known = known || suffix == QLatin1String(extension);
    if (!known || !image.load(ToQt(source)))
        return false;
    image = image.convertToFormat(QImage::Format_RGB888);
    return !image.isNull();
}

bool SaveJpeg(const QImage& image, const CString& destination) {
    return image.save(ToQt(destination), "JPG", 100);
}

} // namespace

bool DrawTextOnImageFile(const CString& source, const CString& destination, const CString& text, int left,
                         int top, int format, int fontHeight) {
    if (format != kImageFormatJpeg)
        return false;
    QImage image;
    if (!LoadByExtension(source, {"bmp", "jpg"}, image))
        return false;
    {
        // The painter lives in its own block so that it has finished with the image before the
        // save reads it.
        QPainter painter(&image);
        QFont font("Arial");
        // Qt needs a pixel size above zero, so 0 or a negative height becomes 1.
        font.setPixelSize(fontHeight > 0 ? fontHeight : 1);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The position is the top left of the text, as the drawing call of the label kit takes it.
        painter.drawText(QRect(left, top, image.width() - left, image.height() - top),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQt(text));
    }
    return SaveJpeg(image, destination);
}

bool ConvertImageToJpeg(CWnd*, const CString& source, const CString& destination, int size) {
    QImage image;
    if (size <= 0 || !LoadByExtension(source, {"bmp", "jpg", "png", "gif"}, image))
        return false;
    // With size 200, an 800x400 picture becomes 200x100; a smaller picture is enlarged in the same
    // way.
    const QImage scaled = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return !scaled.isNull() && SaveJpeg(scaled, destination);
}
