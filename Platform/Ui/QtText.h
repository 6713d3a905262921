#pragma once
// Text crosses between CString (UTF-8 bytes) and Qt here and nowhere else.
#include "Platform/Afx/String.h"

#include <QString>

inline QString ToQt(const CString& text) {
    return QString::fromUtf8(text.GetString(), text.GetLength());
}

inline CString FromQt(const QString& text) {
    QByteArray bytes = text.toUtf8();
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}
