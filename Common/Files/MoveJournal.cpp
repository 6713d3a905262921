/*
 * Finds a site's move journal and swaps the target name on its second line. The first two lines
 * are checked, the remainder is carried over byte for byte, and the result replaces the journal
 * through a part file.
 */
#include "Common/Files/MoveJournal.h"

#include "Common/Files/PartFile.h"
#include "Common/Helpers/FileHelpers.h"

#include <fstream>
#include <sstream>
#include <string>

CString MoveJournalPath(const CString& siteFolder) {
    return JoinPath(siteFolder, kMoveJournalName);
}

bool RenameMoveJournalTarget(const CString& siteFolder, const CString& oldName, const CString& newName) {
    const CString path = MoveJournalPath(siteFolder);
    std::ifstream file(path.GetString(), std::ios::binary);
    if (!file)
        return true;
    std::string heading, target;
    // The whole second line must equal the old name, so renaming "East" leaves a journal for "East
    // 2" untouched.
    if (!std::getline(file, heading) || heading != kMoveJournalHeading || !std::getline(file, target) ||
        target != oldName.GetString())
        return true;
    std::ostringstream rest;
    rest << file.rdbuf();
    file.close();
    const std::string bytes = heading + "\n" + newName.GetString() + "\n" + rest.str();
    CString part;
    const int fd = OpenPartFile(path, part);
    if (fd < 0)
        return false;
    if (!WriteToPart(fd, bytes.data(), bytes.size())) {
        CommitPartFile(-1, part, path);
        return false;
    }
    return CommitPartFile(fd, part, path);
}
