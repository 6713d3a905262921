#pragma once
// The lines of one scheduled run, written to a file of their own as they come. A long run's lines
// were all held in memory for its results mail (a million orders, gigabytes); on disk they cost
// nothing, and a run that is killed leaves them for the next run to mail.
//
// The file starts with the run's mail fields ("To: ", "Conditions: ", a blank line), then each
// line followed by CR LF. The writer holds a lock on it for the run's life, so a file that can be
// locked by someone else is one whose writer has gone.
#include "Platform/Afx/String.h"

#include <functional>
#include <vector>

class CRunLinesFile {
public:
    static constexpr const char* kFolderName = "Run lines";
    static constexpr const char* kExtension = ".run";

    struct Fields {
        CString to;
        unsigned long conditions = 0;
    };

    // The folder "Run lines" beside the program log when none is given.
    explicit CRunLinesFile(const CString& folder = CString());
    ~CRunLinesFile();
    CRunLinesFile(const CRunLinesFile&) = delete;
    CRunLinesFile& operator=(const CRunLinesFile&) = delete;

    // Starts a new file for a run. When no file can be made the lines are kept in memory instead,
    // as they always were: the run still gets its mail.
    void Create(const Fields& fields);
    // Takes over the file a killed run left; false when it is still being written or unreadable.
    bool Adopt(const CString& path);
    void Append(const CString& line);
    // Drops every line, keeping the fields.
    void Clear();
    // Each line, in order, without its line end; read from the disk a buffer at a time.
    bool ForEachLine(const std::function<void(const CString&)>& visit) const;
    // Lets go of the file, which is removed.
    void Remove();

    // Every line is in the file (none had to be kept in memory).
    bool IsOnDisk() const { return m_fd >= 0 && m_Memory.empty(); }
    const CString& Path() const { return m_sPath; }
    // Where the lines start in the file.
    long long BodyOffset() const { return m_nBodyOffset; }
    const Fields& GetFields() const { return m_Fields; }
    const CString& Folder() const { return m_sFolder; }

    // The files of runs whose writers have gone, oldest first.
    std::vector<CString> FindLeftovers() const;

private:
    void Close();

    CString m_sFolder;
    CString m_sPath;
    int m_fd = -1;
    long long m_nBodyOffset = 0;
    Fields m_Fields;
    std::vector<CString> m_Memory;
};
