#pragma once
// The Windows profile (INI file) functions. The files keep their Windows format because another
// program on the same machine reads and writes them too, so the rules are Windows' own:
// - section and key names compare without case (ASCII and the Latin-1 letters), the first
//   matching section and, inside it, the first matching key win;
// - blanks around names and values are ignored, and one pair of matching quotes (" or ')
//   around a value is removed when a single value is read;
// - lines starting with ";" are comments; a line without "=" is a key without a value;
// - a file is UTF-16 (LE or BE with its byte-order mark, LE without one known by its zero
//   bytes), UTF-8 (with or without a mark) when it is valid UTF-8, else Windows-1252; a rewrite
//   keeps the file's encoding, its mark and every untouched line. New text that a Windows-1252
//   file cannot hold makes it a UTF-8 file rather than a file with "?" in the text's place: the
//   programs that share these files read either, and nothing is lost;
// - texts given to the write calls that are not UTF-8 are read as Windows-1252;
// - line ends are kept as they are; new lines take the file's first line end, CR LF in a file
//   that has none (and so in a new file);
// - a write replaces the file through a temporary file in the same folder, keeping its mode, so
//   that a reader never sees half a file and a failed write leaves the old one; the temporary
//   files of a writer that was killed are removed by the next write of the file;
// - writers in several programs take turns: each read-change-write holds a lock file beside the
//   INI file (".<name>.lock", gone again when the write is done), so no write loses another.
//
// Paths are system paths: stored INI paths with "\" are converted by the callers, not here.
// Buffer sizes and return counts are in bytes; a value cut to fit is never cut inside a character.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// With a section and a key: the value, or the default (its trailing blanks dropped) when the key
// is missing; an existing key with an empty value gives "". A value that does not fit is cut to
// size - 1 bytes and size - 1 is returned.
// With section NULL: the section names; with key NULL: the key names of the section. A list is a
// row of NUL-terminated texts closed by one more NUL; the count excludes the closing NUL. A list
// that does not fit is cut, its last text ends with two NULs, and size - 2 is returned.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size,
                               LPCSTR fileName);

// The value read as Windows reads it: blanks and a sign, then "0x" for hex (or "0o", "0b"), the
// longest run of digits, wrapping at 32 bits, so "-5" gives (UINT)-5 and "12ab" gives 12. A
// missing key or an empty value gives the default; any other text without digits gives 0.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int def, LPCSTR fileName);

// The lines of the section as "key=value" (the names and values blank-trimmed, quotes kept),
// lines without "=" as they stand, comments and blank lines left out; a list as above.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);

// Every section header of the file, in file order; a list as above.
DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName);

// Sets a value, creating the file and the section as needed. A NULL key removes the section, a
// NULL value removes the key; removing what is not there succeeds without touching the file. A
// NULL section, or a CR or LF in any of the texts (it would break the file into other lines),
// gives FALSE; so do names that no read would find again: a key starting with "[" or ";" or
// holding "=", a section holding "]". Blanks around names are dropped, on reads as on writes.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// One change of WritePrivateProfileStrings: no key removes the section, no value removes the key.
struct ProfileWrite {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
};

// Whether WritePrivateProfileStringA would take these texts (it may still fail to write the file).
bool CanWritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// Several changes in one read-change-write of the file (one lock, one replacement of the file):
// the file ends exactly as the same WritePrivateProfileStringA calls one after the other would
// leave it, whatever it held before. A change that such a call would refuse is left out and the
// others are made; taken, when given, tells for each change whether it was made. FALSE when the
// file could not be written (nothing is taken then).
BOOL WritePrivateProfileStrings(const std::vector<ProfileWrite>& writes, LPCSTR fileName,
                                std::vector<bool>* taken = nullptr);

// Replaces every line of the section with the lines of the list (NUL-terminated texts closed by
// one more NUL), creating the section as needed; blank lines that close the section stay. A NULL
// list removes the section. A section header among the lines gives FALSE.
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR fileName);

// File bytes as text (UTF-8, without a byte-order mark), each encoding read as above. For code
// that reads INI text itself.
CString DecodeProfileText(std::string_view bytes);
// The whole file as text, decoded as above; empty when it cannot be read. A UTF-16 file holds zero
// bytes, so INI text is never read as a C string.
CString ReadProfileText(LPCSTR fileName);

// A file read and parsed once: it answers as the reads above would have answered when it was
// read, each value without reading the file again. Later changes of the file are not seen.
class CProfileSnapshot {
public:
    // An empty file: every key missing.
    CProfileSnapshot();
    // A missing or unreadable file reads as an empty one.
    explicit CProfileSnapshot(LPCSTR fileName);
    ~CProfileSnapshot();
    CProfileSnapshot(CProfileSnapshot&&) noexcept;
    CProfileSnapshot& operator=(CProfileSnapshot&&) noexcept;

    // The file could be read.
    bool IsLoaded() const { return m_bLoaded; }
    // As GetPrivateProfileStringA with a section and a key; false, value untouched, when the key
    // or its "=" is missing.
    bool GetString(std::string_view section, std::string_view key, std::string& value) const;
    // As GetPrivateProfileIntA.
    UINT GetInt(std::string_view section, std::string_view key, int def) const;
    // As GetPrivateProfileSectionNamesA and GetPrivateProfileSectionA, as texts.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> SectionLines(std::string_view section) const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
    bool m_bLoaded = false;
};
