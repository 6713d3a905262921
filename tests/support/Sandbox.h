#pragma once
// Every test that touches files or settings runs in a sandbox of its own: a temporary folder
// that also holds the settings stores, the ODBC configuration and the program folder.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vqtest {

// A temporary folder, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Sets environment variables for its lifetime and restores the old values afterwards.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void Set(const std::string& name, const std::string& value);
    void Unset(const std::string& name);

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& Temp() const { return m_temp->Path(); }
    std::string Path(const std::string& name) const { return Temp() + "/" + name; }
    std::string ProgramFolder() const { return Path("program"); }

private:
    std::optional<TempFolder> m_temp;
    std::optional<ScopedEnv> m_env;
};

// Whole-file helpers for assertions.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// The order types' names as the programs deliver them in "VQ_Types.ini".
inline const char* const kOrderTypeNames[] = {
    "Native File", "eBay",      "Amazon Marketplace", "Amazon Seller Central",
    "PlayTrade",   "RomanCart", "FTP Native",         "eBid",
    "osCommerce",  "Corvex",    "CubeCart",           "Interspire",
    "eDirectory",  "X-Cart"};
// The order types' display names in the program folder's "VQ_Types.ini": order type n is named
// by the (n+1)th name.
template <class Names> void WriteOrderTypeNames(const std::string& programFolder, const Names& names) {
    std::string ini = "[Import]\r\n";
    int n = 0;
    for (const auto& name : names)
        ini += "Type" + std::to_string(++n) + "=" + std::string(name) + "\r\n";
    WriteWholeFile(programFolder + "/VQ_Types.ini", ini);
}
// Every file and folder below a folder, as paths relative to it, sorted.
std::vector<std::string> ListTree(const std::string& folder);

// Makes a folder inside `base` whose path has at least `length` characters and returns its path:
// a TMPDIR too deep for the local socket a program makes in it.
std::string MakeDeepFolder(const std::string& base, size_t length);

} // namespace vqtest
