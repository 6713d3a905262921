#include "Common/Files/ZipFunctions.h"

#include "Common/Files/PartFile.h"
#include "Common/Helpers/FileHelpers.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <new>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t kBufferSize = 16384;
constexpr int kMaxEntryName = 1024;
constexpr long kLastUniqueNumber = 20001;

bool PathExists(const CString& path) {
    struct stat status;
    return lstat(path, &status) == 0;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Names from other tools use "/", those of the old code "\": both separate folders.
int LastSeparator(const std::string& name) {
    size_t position = name.find_last_of("\\/");
    return position == std::string::npos ? -1 : static_cast<int>(position);
}

// The extension is cut only from the file name, never from a folder such as "my.dir".
CString MakeUniqueZipPath(const CString& filePath) {
    CString base = filePath;
    int dot = base.ReverseFind('.');
    if (dot > LastSeparator(base.str()))
        base = base.Left(dot);
    CString candidate = base + ".zip";
    if (!PathExists(candidate))
        return candidate;
    for (long number = 2;; ++number) {
        candidate.Format("%s%ld.zip", base, number);
        if (number == kLastUniqueNumber || !PathExists(candidate))
            return candidate;
    }
}

// Zip names are relative ("/" separated, no drive, no leading slash), so a full path loses its root.
CString RelativeEntryName(const CString& path) {
    std::string name = ToSystemPath(path).str();
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        name.erase(0, 2);
    size_t first = name.find_first_not_of('/');
    return CString(first == std::string::npos ? std::string() : name.substr(first));
}

// A read that stops short of the end of the file is a failure.
bool ReadBlock(FILE* file, std::vector<char>& buffer, size_t& count) {
    count = std::fread(buffer.data(), 1, buffer.size(), file);
    return count == buffer.size() || !std::ferror(file);
}

int ComputeFileCrc(FILE* file, std::vector<char>& buffer, uLong& crc) {
    crc = crc32(0L, Z_NULL, 0);
    size_t count = 0;
    do {
        if (!ReadBlock(file, buffer, count))
            return ZipSourceNotRead;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(count));
    } while (count == buffer.size());
    std::rewind(file);
    return ZipDone;
}

// Traditional PKWARE encryption. Debian's minizip cannot be used for it: it leaves decryption
// out and its encryption keys come out wrong on 64-bit machines, so no other tool opens the result.
class CTraditionalCrypto {
public:
    explicit CTraditionalCrypto(const CString& password) {
        for (int i = 0; i < password.GetLength(); ++i)
            Update(static_cast<unsigned char>(password.GetAt(i)));
    }
    unsigned char Encrypt(unsigned char plain) {
        unsigned char cipher = plain ^ StreamByte();
        Update(plain);
        return cipher;
    }
    unsigned char Decrypt(unsigned char cipher) {
        unsigned char plain = cipher ^ StreamByte();
        Update(plain);
        return plain;
    }

private:
    static uint32_t CrcStep(uint32_t crc, unsigned char byte) {
        static const z_crc_t* table = get_crc_table();
        return static_cast<uint32_t>(table[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
    }
    unsigned char StreamByte() const {
        uint32_t temp = (m_keys[2] | 2) & 0xFFFF;
        return static_cast<unsigned char>((temp * (temp ^ 1)) >> 8);
    }
    void Update(unsigned char plain) {
        m_keys[0] = CrcStep(m_keys[0], plain);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = CrcStep(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
    }

    uint32_t m_keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

constexpr int kCryptHeaderSize = 12;

// Deflates and encrypts the source into the open raw entry. The header's last byte is the
// check value that readers test the password against: the top byte of the entry's CRC.
int WriteEncryptedEntry(zipFile zip, FILE* source, uLong crc, const CString& password,
                        std::vector<char>& buffer) {
    CTraditionalCrypto crypto(password);
    std::random_device random;
    unsigned char header[kCryptHeaderSize];
    for (int i = 0; i < kCryptHeaderSize - 2; ++i)
        header[i] = static_cast<unsigned char>(random());
    header[kCryptHeaderSize - 2] = static_cast<unsigned char>(crc >> 16);
    header[kCryptHeaderSize - 1] = static_cast<unsigned char>(crc >> 24);
    for (auto& byte : header)
        byte = crypto.Encrypt(byte);
    if (zipWriteInFileInZip(zip, header, kCryptHeaderSize) < 0)
        return ZipWriteFailed;

    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        return ZipNoBuffer;
    std::vector<unsigned char> out(buffer.size());
    ZPOS64_T size = 0;
    int result = ZipDone;
    size_t count = 0;
    do {
        if (!ReadBlock(source, buffer, count)) {
            result = ZipSourceNotRead;
            break;
        }
        size += count;
        const int flush = count == buffer.size() ? Z_NO_FLUSH : Z_FINISH;
        stream.next_in = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_in = static_cast<uInt>(count);
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            const size_t produced = out.size() - stream.avail_out;
            for (size_t i = 0; i < produced; ++i)
                out[i] = crypto.Encrypt(out[i]);
            if (produced > 0 && zipWriteInFileInZip(zip, out.data(), static_cast<unsigned>(produced)) < 0)
                result = ZipWriteFailed;
        } while (result == ZipDone && stream.avail_out == 0);
    } while (result == ZipDone && count == buffer.size());
    deflateEnd(&stream);
    if (zipCloseFileInZipRaw64(zip, size, crc) != ZIP_OK && result == ZipDone)
        result = ZipWriteFailed;
    return result;
}

time_t DosTimeToLocalTime(uLong dosTime) {
    std::tm tm{};
    tm.tm_year = static_cast<int>((dosTime >> 25) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((dosTime >> 21) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
    tm.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(dosTime & 0x1F) * 2;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// An entry that could write outside the target folder: a rooted name, a ".." part, or anything
// but a plain file or folder (a symbolic link entry would let a later entry write through it).
bool IsUnsafeEntry(const std::string& name, const unz_file_info64& info) {
    if (name.empty() || IsSeparator(name[0]))
        return true;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    const uLong hostSystem = info.version >> 8;
    constexpr uLong kUnix = 3, kMacOsX = 19;
    if (hostSystem == kUnix || hostSystem == kMacOsX) {
        const mode_t type = static_cast<mode_t>(info.external_fa >> 16) & S_IFMT;
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return true;
    }
    return false;
}

bool ReadEntryInfo(unzFile zip, unz_file_info64& info, std::string& name) {
    char buffer[kMaxEntryName + 1] = {};
    if (unzGetCurrentFileInfo64(zip, &info, buffer, kMaxEntryName, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    name = buffer;
    return true;
}

// A name cut at the limit could end in a separator and pass for a folder; a zero byte would hide
// the rest of the name.
bool IsCutName(const std::string& name, const unz_file_info64& info) {
    return info.size_filename > static_cast<uLong>(kMaxEntryName) || name.size() != info.size_filename;
}

// Result lines are one to a name: a line break in a name would let an archive forge a line.
bool HasControlCharacter(const std::string& name) {
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

CString PrintableName(const std::string& name) {
    std::string printable = name;
    for (char& c : printable) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return CString(printable);
}

// Where an entry's file lands: directly in the destination folder when there is one (the entry's
// folders dropped), else under its own folders below the current one. The file name is empty for
// a folder entry.
struct EntryTarget {
    CString entryFolder;
    CString fileName;
    CString path;
};

EntryTarget TargetOfEntry(const std::string& name, const CString& destFolder) {
    const int separator = LastSeparator(name);
    EntryTarget target;
    target.entryFolder = ToSystemPath(CString(name.substr(0, separator < 0 ? 0 : separator)));
    target.fileName = CString(name.substr(static_cast<size_t>(separator + 1)));
    if (!destFolder.IsEmpty())
        target.path = destFolder + BackslashIfMissing(destFolder) + target.fileName;
    else
        target.path =
            target.entryFolder.IsEmpty() ? target.fileName : target.entryFolder + "/" + target.fileName;
    return target;
}

// Every name is checked before anything is written, so a hostile archive leaves no trace; two
// entries landing on one file would otherwise have the later one silently replace the earlier.
int CheckEntries(unzFile zip, ZPOS64_T count, const CString& destFolder, CStringArray& files) {
    bool unsafe = false, duplicate = false;
    std::set<std::string> landing;
    for (ZPOS64_T i = 0; i < count; ++i) {
        unz_file_info64 info;
        std::string name;
        if (!ReadEntryInfo(zip, info, name))
            return ZipNoEntryInfo;
        if (IsCutName(name, info)) {
            files.Add("** Name too long : " + PrintableName(CutText(CString(name), 60).str()) + "...");
            unsafe = true;
        } else if (IsUnsafeEntry(name, info) || HasControlCharacter(name)) {
            files.Add("** Unsafe entry : " + PrintableName(name));
            unsafe = true;
        } else {
            const EntryTarget target = TargetOfEntry(name, destFolder);
            if (!target.fileName.IsEmpty() &&
                !landing.insert(std::filesystem::path(target.path.str()).lexically_normal().string())
                     .second) {
                files.Add("** Duplicate name : " + CString(name));
                duplicate = true;
            }
        }
        if (i + 1 < count && unzGoToNextFile(zip) != UNZ_OK)
            return ZipNoNextEntry;
    }
    if (count > 0 && unzGoToFirstFile(zip) != UNZ_OK)
        return ZipNoNextEntry;
    return unsafe ? ZipUnsafeEntry : duplicate ? ZipDuplicateName : ZipDone;
}

// An entry's data on its way into its part file, counted against what the caller allows to be
// unpacked: the bytes really inflated, whatever the archive claims.
struct EntryOutput {
    int fd = -1;
    std::uint64_t& remaining;
    bool written = true;
    bool overLimit = false;

    bool Write(const void* data, size_t length) {
        if (length > remaining) {
            overLimit = true;
            return false;
        }
        remaining -= length;
        written = WriteToPart(fd, data, length);
        return written;
    }
    bool Ok() const { return written && !overLimit; }
};

// A plain entry is read through the library, which checks its CRC when it is closed after being
// read to its end.
bool CopyPlainEntry(unzFile zip, EntryOutput& output, std::vector<char>& buffer) {
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        if (!output.Write(buffer.data(), static_cast<size_t>(read)))
            return false;
    }
    return read == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
}

// An encrypted entry is read raw, decrypted and inflated here; the password is tested against the
// header's check byte and the data against the entry's CRC and size. Inflating stops as soon as
// the data runs past the size the entry claims.
bool CopyEncryptedEntry(unzFile zip, const unz_file_info64& info, int method, const CString& password,
                        EntryOutput& output, std::vector<char>& buffer) {
    CTraditionalCrypto crypto(password);
    unsigned char header[kCryptHeaderSize];
    for (int got = 0; got < kCryptHeaderSize;) {
        int read = unzReadCurrentFile(zip, header + got, static_cast<unsigned>(kCryptHeaderSize - got));
        if (read <= 0)
            return false;
        got += read;
    }
    unsigned char check = 0;
    for (unsigned char byte : header)
        check = crypto.Decrypt(byte);
    // Entries with a trailing data descriptor take the check byte from their time instead.
    const auto expected = static_cast<unsigned char>((info.flag & 8) ? info.dosDate >> 8 : info.crc >> 24);
    if (check != expected)
        return false;

    const bool deflated = method == Z_DEFLATED;
    z_stream stream{};
    if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    std::vector<unsigned char> out(buffer.size());
    uLong crc = crc32(0L, Z_NULL, 0);
    ZPOS64_T size = 0;
    bool broken = false;
    auto emit = [&](const unsigned char* data, size_t length) {
        crc = crc32(crc, data, static_cast<uInt>(length));
        size += length;
        if (size > info.uncompressed_size)
            broken = true;
        else
            output.Write(data, length);
    };
    bool ended = !deflated;
    int read = 0;
    while (!broken && output.Ok() &&
           (read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        auto* data = reinterpret_cast<unsigned char*>(buffer.data());
        for (int i = 0; i < read; ++i)
            data[i] = crypto.Decrypt(data[i]);
        if (!deflated) {
            emit(data, static_cast<size_t>(read));
            continue;
        }
        stream.next_in = data;
        stream.avail_in = static_cast<uInt>(read);
        while (!ended && !broken && output.Ok()) {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                broken = true;
                break;
            }
            emit(out.data(), out.size() - stream.avail_out);
            ended = status == Z_STREAM_END;
            if (status == Z_BUF_ERROR || (stream.avail_out > 0 && stream.avail_in == 0))
                break;
        }
    }
    if (deflated)
        inflateEnd(&stream);
    unzCloseCurrentFile(zip);
    return !broken && output.Ok() && read == 0 && ended && crc == info.crc && size == info.uncompressed_size;
}

enum class CopyOutcome { Written, CheckFailed, NotWritten, TooLarge };

// The file is written under a name of its own and renamed into place only once its data has
// passed the check, so a wrong password or a broken entry leaves no half-written file.
CopyOutcome CopyEntryToFile(unzFile zip, const unz_file_info64& info, int method, const CString& password,
                            const CString& target, std::uint64_t& remaining, std::vector<char>& buffer) {
    CString partPath;
    EntryOutput output{OpenPartFile(target, partPath), remaining};
    if (output.fd < 0)
        return CopyOutcome::NotWritten;
    const bool checked = (info.flag & 1) ? CopyEncryptedEntry(zip, info, method, password, output, buffer)
                                         : CopyPlainEntry(zip, output, buffer);
    if (output.Ok() && checked) {
        // Only the last-write time can be set here; the access time stays.
        struct timespec times[2] = {{0, UTIME_OMIT}, {DosTimeToLocalTime(info.dosDate), 0}};
        futimens(output.fd, times);
        return CommitPartFile(output.fd, partPath, target) ? CopyOutcome::Written : CopyOutcome::NotWritten;
    }
    close(output.fd);
    unlink(partPath);
    if (output.overLimit)
        return CopyOutcome::TooLarge;
    return output.written ? CopyOutcome::CheckFailed : CopyOutcome::NotWritten;
}

} // namespace

int GetFileDosTime(const CString& path, DWORD& dosTime) {
    struct stat status;
    if (stat(ToSystemPath(path), &status) != 0)
        return 0;
    std::tm tm{};
    localtime_r(&status.st_mtime, &tm);
    // DOS times run from 1980 to 2107.
    if (tm.tm_year < 80) {
        dosTime = (1u << 5 | 1u) << 16;
    } else if (tm.tm_year > 207) {
        dosTime = ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
    } else {
        const auto date = static_cast<DWORD>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
        const auto time = static_cast<DWORD>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
        dosTime = (date << 16) | time;
    }
    return 1;
}

int AddFileToZip(CString& filePath, const CString& zipPath, bool uniqueName, bool deleteSource,
                 const CString& entryName, bool append, bool fullPathAsEntryName, const CString& password) {
    const CString sourcePath = ToSystemPath(filePath);
    const CString targetZip = uniqueName ? MakeUniqueZipPath(sourcePath) : ToSystemPath(zipPath);

    std::vector<char> buffer;
    try {
        buffer.resize(kBufferSize);
    } catch (const std::bad_alloc&) {
        return ZipNoBuffer;
    }

    // The source is opened first: a missing source must not leave an empty entry or a new zip.
    FILE* source = std::fopen(sourcePath, "rb");
    if (!source)
        return ZipSourceNotOpened;
    // The encryption header's check byte is taken from the entry's CRC, which must be known before
    // the first byte is written; other tools reject the password unless it is the real one.
    uLong crcForCrypting = 0;
    if (!password.IsEmpty()) {
        if (int result = ComputeFileCrc(source, buffer, crcForCrypting); result != ZipDone) {
            std::fclose(source);
            return result;
        }
    }

    // The zip is written as a part beside the archive (a copy of it when appending) and renamed
    // over it when complete: a writer killed part-way leaves the old archive, never a broken one.
    // A link is followed so that the archive it points at is replaced, not the link itself.
    CString archive = targetZip;
    if (char* resolved = realpath(targetZip, nullptr)) {
        archive = resolved;
        std::free(resolved);
    }
    struct stat existing;
    const bool exists = stat(archive, &existing) == 0;
    // An archive that could not be written in place is not replaced either.
    if (exists && (!S_ISREG(existing.st_mode) || access(archive, W_OK) != 0)) {
        std::fclose(source);
        return ZipCannotOpen;
    }
    // Only this archive's own parts: another file's writer in this folder may run elsewhere.
    RemoveStalePartsOf(archive);
    CString partPath;
    // Open, and so locked, until the part is renamed or removed.
    int partFd = OpenPartFile(archive, partPath);
    const auto dropPart = [&] {
        close(partFd);
        unlink(partPath);
    };
    bool prepared = partFd >= 0 && (!append || !exists || CopyFileIntoPart(archive, partFd));
    // Appending never replaces a file that exists but cannot be read as a zip.
    const bool addToExisting = append && exists;
    zipFile zip = prepared
                      ? zipOpen64(partPath, addToExisting ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE)
                      : nullptr;
    if (!zip) {
        if (partFd >= 0)
            dropPart();
        std::fclose(source);
        return ZipCannotOpen;
    }

    zip_fileinfo info{};
    DWORD dosTime = 0;
    if (GetFileDosTime(sourcePath, dosTime))
        info.dosDate = dosTime;

    CString name = fullPathAsEntryName    ? RelativeEntryName(filePath)
                   : !entryName.IsEmpty() ? entryName
                                          : CString(sourcePath.Mid(LastSeparator(sourcePath.str()) + 1));

    struct stat status;
    const int zip64 = fstat(fileno(source), &status) == 0 && status.st_size >= 0xFFFFFFFFLL ? 1 : 0;
    const bool encrypt = !password.IsEmpty();
    // An encrypted entry is written raw (deflated and encrypted here) with the encryption flag set.
    if (zipOpenNewFileInZip4_64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9,
                                encrypt ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                encrypt ? 1 : 0, zip64) != ZIP_OK) {
        zipClose(zip, nullptr);
        dropPart();
        std::fclose(source);
        return ZipCannotOpen;
    }

    int result = ZipDone;
    if (encrypt) {
        result = WriteEncryptedEntry(zip, source, crcForCrypting, password, buffer);
    } else {
        size_t count = 0;
        do {
            if (!ReadBlock(source, buffer, count))
                result = ZipSourceNotRead;
            else if (count > 0 && zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(count)) < 0)
                result = ZipWriteFailed;
        } while (result == ZipDone && count == buffer.size());
        // A zip whose entry or directory never reached the disk is no success.
        if (zipCloseFileInZip(zip) != ZIP_OK && result == ZipDone)
            result = ZipWriteFailed;
    }
    std::fclose(source);
    if (zipClose(zip, nullptr) != ZIP_OK && result == ZipDone)
        result = ZipWriteFailed;
    if (result == ZipDone) {
        // The archive keeps its permissions when it is replaced.
        if (exists && fchmod(partFd, existing.st_mode & 07777) != 0) {
            close(partFd);
            partFd = -1;
        }
        // Closes the part whatever it gives.
        if (!CommitPartFile(partFd, partPath, archive))
            result = ZipWriteFailed;
    } else {
        close(partFd);
    }
    if (result != ZipDone) {
        unlink(partPath);
        return result;
    }

    if (deleteSource)
        std::remove(sourcePath);
    filePath = targetZip;
    return ZipDone;
}

bool StartsWithZipSignature(const CString& path) {
    FILE* file = std::fopen(ToSystemPath(path), "rb");
    if (!file)
        return false;
    unsigned char head[4] = {};
    const size_t count = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    return count == sizeof(head) && head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04;
}

int ExtractZip(const CString& zipPath, const CString& destFolder, CStringArray& files,
               bool goOnAfterCreateFailure, bool overwrite, const CString& overwriteText,
               const CString& password, const ZipLimits& limits) {
    unzFile zip = unzOpen64(ToSystemPath(zipPath));
    if (!zip)
        return ZipCannotOpen;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        unzClose(zip);
        return ZipNoDirectory;
    }

    if (limits.maxEntries != 0 && global.number_entry > limits.maxEntries) {
        CString line;
        line.Format("** Too many entries : %llu", static_cast<unsigned long long>(global.number_entry));
        files.Add(line);
        unzClose(zip);
        return ZipOverLimit;
    }
    const CString folder = ToSystemPath(destFolder);
    int result = CheckEntries(zip, global.number_entry, folder, files);
    std::uint64_t remaining =
        limits.maxUnpackedBytes != 0 ? limits.maxUnpackedBytes : std::numeric_limits<std::uint64_t>::max();
    // Parts that killed extractions left are cleared from each folder as it is first written.
    std::set<std::string> clearedFolders;
    for (ZPOS64_T i = 0; result == ZipDone && i < global.number_entry; ++i) {
        unz_file_info64 info;
        std::string name;
        if (!ReadEntryInfo(zip, info, name)) {
            result = ZipNoEntryInfo;
            break;
        }
        std::vector<char> buffer;
        try {
            buffer.resize(kBufferSize);
        } catch (const std::bad_alloc&) {
            result = ZipNoBuffer;
            break;
        }

        const EntryTarget entry = TargetOfEntry(name, folder);
        const CString& target = entry.path;
        if (entry.fileName.IsEmpty()) {
            // A folder entry: its folder is made where entry folders are kept, and it is no file.
            if (folder.IsEmpty())
                CreateFolderPath(entry.entryFolder, false);
        } else {
            CreateFolderPath(target, true);
            // Encrypted entries are opened raw and decrypted here; stronger encryption is not read.
            const bool encrypted = (info.flag & 1) != 0;
            int method = 0, level = 0;
            if ((encrypted ? unzOpenCurrentFile2(zip, &method, &level, 1) : unzOpenCurrentFile(zip)) !=
                UNZ_OK) {
                result = ZipCannotOpen;
                break;
            }
            if (encrypted && ((info.flag & 0x40) || (method != 0 && method != Z_DEFLATED))) {
                unzCloseCurrentFile(zip);
                result = ZipCannotOpen;
                break;
            }
            const bool forced = !overwriteText.IsEmpty() && target.Find(overwriteText) >= 0;
            if (!overwrite && PathExists(target) && !forced) {
                files.Add("** File exists : " + target);
                unzCloseCurrentFile(zip);
            } else {
                const CString targetFolder = FolderOfFile(target);
                if (clearedFolders.insert(targetFolder.str()).second)
                    RemoveStalePartFiles(targetFolder);
                switch (CopyEntryToFile(zip, info, method, password, target, remaining, buffer)) {
                case CopyOutcome::Written:
                    files.Add(target);
                    break;
                case CopyOutcome::CheckFailed:
                    files.Add("** Check failed : " + target);
                    result = ZipCheckFailed;
                    break;
                case CopyOutcome::TooLarge:
                    unzCloseCurrentFile(zip);
                    files.Add("** Too large : " + target);
                    result = ZipOverLimit;
                    break;
                case CopyOutcome::NotWritten:
                    unzCloseCurrentFile(zip);
                    files.Add("** Can't create : " + target);
                    if (!goOnAfterCreateFailure)
                        result = ZipCannotCreate;
                    break;
                }
            }
        }
        if (result == ZipDone && i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK)
            result = ZipNoNextEntry;
    }
    unzClose(zip);
    return result;
}
