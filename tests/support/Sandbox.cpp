/*
 * Gives a test its own files and environment variables and takes them away again. SetUp makes the
 * temporary folder first, because Path() reads it, then points the variables into it; TearDown
 * restores the variables before the folder goes. The file helpers work on plain paths and need no
 * sandbox.
 */
#include "support/Sandbox.h"

#include "Common/Settings/LogFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vqtest {

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vqtest-XXXXXX";
    // mkdtemp writes the name it chose over the X's in the string's own buffer, so afterwards
    // pattern is the real path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // With an error code a failed removal does not throw, which out of a destructor would end the
    // process.
    fs::remove_all(m_path, ec);
}

ScopedEnv::~ScopedEnv() {
    // No value means the variable did not exist: it is removed, not set to an empty string.
    for (const auto& [name, value] : m_saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void ScopedEnv::Unset(const std::string& name) {
    if (!m_saved.count(name)) {
        const char* old = std::getenv(name.c_str());
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    unsetenv(name.c_str());
}

void ScopedEnv::Set(const std::string& name, const std::string& value) {
    // Only the first change of a name saves its old value: after Set("A", "1") and Set("A", "2")
    // the destructor still puts back what A held before both. Unset keeps the same rule.
    if (!m_saved.count(name)) {
        const char* old = std::getenv(name.c_str());
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
}

namespace {

// ODBCSYSINI moves the driver list as well as the system data sources, and unixODBC reads it once
// per process: every sandbox of a process shares one folder holding the machine's drivers.
std::string DriverListFolder() {
    static TempFolder folder;
    static bool filled = [] {
        std::error_code ec;
        // Without this file on the machine the folder stays without a driver list; the error is
        // dropped and the copy is not tried again.
        fs::copy_file("/etc/odbcinst.ini", folder / "odbcinst.ini", ec);
        return true;
    }();
    (void)filled;
    return folder.Path();
}

} // namespace

void SandboxTest::SetUp() {
    g_Log.Restart();
    m_temp.emplace();
    m_env.emplace();
    for (const char* sub : {"config", "etc", "odbc", "program", "home", "run"})
        fs::create_directories(Path(sub));
    // Named mutexes live in the runtime folder: tests running at once must not share them.
    fs::permissions(Path("run"), fs::perms::owner_all, fs::perm_options::replace);
    m_env->Set("HOME", Path("home"));
    m_env->Set("XDG_RUNTIME_DIR", Path("run"));
    m_env->Set("XDG_CONFIG_HOME", Path("config"));
    m_env->Set("XDG_CONFIG_DIRS", Path("etc"));
    m_env->Set("ODBCSYSINI", DriverListFolder());
    m_env->Set("ODBCINI", Path("odbc/odbc.ini"));
    m_env->Set("VQ_PROGRAM_FOLDER", ProgramFolder());
}

void SandboxTest::TearDown() {
    // The process-wide log must not keep writing into this sandbox after it is gone.
    g_Log.Restart();
    m_env.reset();
    m_temp.reset();
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened reads as an empty string, like an empty file.
    out << in.rdbuf();
    return out.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string MakeDeepFolder(const std::string& base, size_t length) {
    std::string folder = base + "/";
    // Whole 27-character parts are added, so the path may pass length: a base of 6 characters and
    // a length of 30 give 7, then 34.
    while (folder.size() < length)
        folder += "long-temporary-folder-name/";
    fs::create_directories(folder);
    return folder;
}

std::vector<std::string> ListTree(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace vqtest
