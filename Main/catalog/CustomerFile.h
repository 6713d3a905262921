#pragma once
// The customer and supplier file: a header line and one line per entry, seventeen values each in
// double quotes (a quote inside doubled, a line break kept inside the quotes), every line ending
// in CR LF. The file is written under a name of its own beside the target and renamed over it
// only when whole, so an export that fails leaves the old file as it was.
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

#include <cstdio>

extern const char* const kCustomerFileHeading;
inline constexpr int kCustomerFileColumns = 17;

// One value as the file holds it.
CString CustomerFileValue(const CString& value);

class CCustomerFileWriter {
public:
    CCustomerFileWriter() = default;
    ~CCustomerFileWriter();
    CCustomerFileWriter(const CCustomerFileWriter&) = delete;
    CCustomerFileWriter& operator=(const CCustomerFileWriter&) = delete;

    // Creates the target's folders and the work file, and writes the header. False when the work
    // file cannot be made; the target is untouched.
    bool Open(const CString& fileName);
    // values: the seventeen texts in header order.
    bool WriteRow(const CStringArray& values);
    // Puts the file in place of the target; false (the target untouched) when it could not.
    bool Commit();

private:
    bool WriteText(const CString& text);
    void Discard();

    std::FILE* m_file = nullptr;
    CString m_strTarget;
    CString m_strWorkFile;
    bool m_bFailed = false;
};
