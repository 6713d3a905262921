// make_master_db <file>: makes the master order database that every new site's database starts as
// a copy of. The settings store, the ODBC data sources and the program log it needs on the way are
// kept in a temporary folder of its own, so the user's are never touched.
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Platform/Win/ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// unixODBC finds the drivers in the odbcinst.ini of the folder ODBCSYSINI names; the temporary one
// gets a copy of the machine's list.
fs::path DriverList() {
    const char* folder = std::getenv("ODBCSYSINI");
    return fs::path(folder && *folder ? folder : "/etc") / "odbcinst.ini";
}

bool Isolate(const fs::path& scratch) {
    std::error_code error;
    for (const char* sub : {"config", "etc", "home", "odbc", "program"})
        fs::create_directories(scratch / sub, error);
    fs::copy_file(DriverList(), scratch / "odbc" / "odbcinst.ini", error);
    if (error) {
        std::fprintf(stderr, "make_master_db: cannot copy the ODBC driver list %s: %s\n",
                     DriverList().c_str(), error.message().c_str());
        return false;
    }
    setenv("HOME", (scratch / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (scratch / "etc").c_str(), 1);
    setenv("ODBCSYSINI", (scratch / "odbc").c_str(), 1);
    setenv("ODBCINI", (scratch / "odbc" / "odbc.ini").c_str(), 1);
    setenv("VQ_PROGRAM_FOLDER", (scratch / "program").c_str(), 1);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_master_db <file>\n");
        return 2;
    }
    const fs::path target = fs::absolute(argv[1]);
    // The driver list must be read before the environment moves.
    CScratchFolder scratchFolder("make_master_db-");
    const fs::path scratch = scratchFolder.Path().str();
    if (!scratchFolder.IsValid() || !Isolate(scratch))
        return 1;

    const fs::path made = scratch / "VQ_Orders.mdb";
    if (!MakeMasterOrderDatabase(CString(made.string()))) {
        std::fprintf(stderr, "make_master_db: the master order database could not be made\n");
        return 1;
    }
    // Copied under another name first, so that a build never finds half a file under the real one.
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    fs::path partial = target;
    partial += ".part";
    fs::copy_file(made, partial, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(partial, target, error);
    if (error) {
        fs::remove(partial, error);
        std::fprintf(stderr, "make_master_db: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}
