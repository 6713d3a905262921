#pragma once
// An image list: pictures of one size, picked by index (list rows, buttons).
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <QPixmap>

#include <vector>

class CImageList {
public:
    BOOL Create(int width, int height, UINT flags = 0, int initial = 0, int grow = 0);
    // The index of the new image, -1 when the file cannot be read. Images are scaled to the list's size.
    int Add(const QPixmap& image);
    int Add(const CString& imagePath);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    QPixmap GetImage(int index) const;
    void DeleteImageList() { m_images.clear(); }

private:
    int m_nWidth = 16;
    int m_nHeight = 16;
    std::vector<QPixmap> m_images;
};
