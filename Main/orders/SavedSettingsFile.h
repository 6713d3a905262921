#pragma once
// The saved-settings file (".zvs"): a zip of "Reg_Settings.ini", every key and value of a shop's
// set-up (the order program's settings key, the settings shared with the maker's utilities: mail
// server, assistant messages, SQL Server login, programs to run; and the order list's own key), and
// the user views file "VQ_FennickOrderUsrFields.ini" of the program folder. It carries a user's
// settings to another PC or back to an earlier state.
//
// Reg_Settings.ini: the section [Saved Settings] holds "Format=2", "Keys=<n>" and "Key1" to
// "Key<n>", each "<tree>|<subkey>": the tree "FNKD", "Utilities" or "WendleOrders" and the subkey
// of one key below it ("" for the tree's key itself). The section [Key<i>] holds that key's values
// as "<name>=<kind>:<data>", the kind "sz", "dword", "hex(<type>)" or "scrambled" (text the store
// keeps in the clear but that is a secret). Names and texts are percent-encoded where a byte would
// not survive an INI line; "@" names the default value. A file of "Format=1" names subkeys of the
// order program's key alone and is still read: it restores that key only.
#include "Platform/Afx/String.h"

#include <functional>

class CSavedSettingsFile {
public:
    static constexpr const char* kSettingsEntry = "Reg_Settings.ini";
    static constexpr const char* kUserFieldsEntry = "VQ_FennickOrderUsrFields.ini";
    static constexpr const char* kUserFieldsBackup = "VQ_FennickOrderUsrFields.bak";

    // Writes the settings as they are stored now, replacing a file already there only once the new
    // one is complete. False, with the reason for the user, when nothing was written.
    static bool Save(const CString& path, CString& error);

    // Reads and checks the whole file before anything changes; then each tree the file holds has
    // exactly the file's keys and values, and the file's user views file (when it has one) replaces the
    // program folder's, whose last copy is kept as "VQ_FennickOrderUsrFields.bak". False, with the
    // reason for the user, when the file was refused or could not be applied: nothing is changed.
    // The confirmation, when given, is asked once the file has passed its checks; its No returns
    // false with no error.
    static bool Restore(const CString& path, CString& error, const std::function<bool()>& confirm = {});
};
