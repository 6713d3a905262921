/*
 * Holds pictures of the one size given to Create. Add scales a picture that differs and returns
 * its index, which GetImage takes; a bad index gives a null pixmap.
 */
#include "Platform/Ui/ImageList.h"

#include "Platform/Ui/QtText.h"

BOOL CImageList::Create(int width, int height, UINT, int initial, int) {
    m_nWidth = width;
    m_nHeight = height;
    m_images.clear();
    // The initial count only reserves room: the list still starts empty, and a negative count is
    // taken as 0.
    m_images.reserve(static_cast<size_t>(std::max(0, initial)));
    return width > 0 && height > 0;
}

int CImageList::Add(const QPixmap& image) {
    if (image.isNull())
        return -1;
    m_images.push_back(
        image.size() == QSize(m_nWidth, m_nHeight)
            ? image
            : image.scaled(m_nWidth, m_nHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return GetImageCount() - 1;
}

int CImageList::Add(const CString& imagePath) {
    return Add(QPixmap(ToQt(imagePath)));
}

QPixmap CImageList::GetImage(int index) const {
    return index >= 0 && index < GetImageCount() ? m_images[static_cast<size_t>(index)] : QPixmap();
}
