/*
 * Checks that the program's settings can be saved to one zip file and brought back from it. A
 * typical test stores settings, saves them, changes the store and the views file, restores, and
 * compares texts that SsfTree took before and after. Damaged, foreign and earlier files are built
 * by hand with ZipOf, and must either be refused without changing anything or restore just what
 * they hold. The last fixture goes through CWendleOrdersDlg, whose close must not write its own
 * settings over restored ones.
 */
#include "Main/orders/SavedSettingsFile.h"

#include "Common/Files/ZipFunctions.h"
#include "Common/Files/ZippedOrderFile.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "WendleOrdersTestSupport.h"
#include "support/AfxText.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using vqtest::ReadWholeFile;
using vqtest::Text;
using vqtest::WriteWholeFile;

// A tree as text: each key in store order with its values, types and bytes; the settings key's
// unless another is named.
std::string SsfTree(int tree = RegKeyOrderProcessing) {
    // A tree with nothing stored gives an empty text. Key order, names, types and data are all in
    // the text, so comparing two of them compares the whole trees.
    std::vector<RegistryTreeKey> keys;
    EXPECT_TRUE(CRegistryKey().ReadTree(tree, keys));
    std::string text;
    for (const RegistryTreeKey& key : keys) {
        text += "[" + Text(key.strSubkey) + "]\n";
        for (const RegistryValue& value : key.values) {
            std::string data = value.data;
            // A DWORD of the right size is shown as a number. One of another size stays as its raw
            // bytes, so it still shows up in a comparison instead of being misread.
            if (value.dwType == REG_DWORD && data.size() == sizeof(DWORD)) {
                DWORD number = 0;
                std::memcpy(&number, data.data(), sizeof(number));
                data = std::to_string(number);
            }
            text += Text(value.strName) + " (" + std::to_string(value.dwType) + ") " + data + "\n";
        }
    }
    return text;
}

// Writes the bytes as given, with the length taken from the string, so NULs inside survive and a
// caller adds a text's closing NUL itself. A failed assert leaves this function, not the test that
// called it.
void SsfSetRaw(const CString& subkey, const char* name, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, CRegistryKey().BuildKeyPath(RegKeyOrderProcessing, subkey),
                              0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

class SavedSettingsFileTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        std::filesystem::create_directories(Path("tmp"));
        // Temporary files go to a folder of the test's own, where a leftover can be found
        // afterwards.
        env.Set("TMPDIR", Path("tmp"));
        zvs = Path("saved.zvs").c_str();
        // The views file has the same name in the program folder as it has inside the zip.
        userFields = ProgramFolder() + "/" + CSavedSettingsFile::kUserFieldsEntry;
        WriteWholeFile(userFields, "[Views]\r\nNumViews=1\r\nViewName1=Saved view\r\n");
    }

    // Texts no INI line carries as they stand, names with the INI's own marks, every value type,
    // the default value, keys below keys and a key with nothing in it.
    void StoreAwkwardSettings() {
        CRegistryKey registry;
        registry.WriteString(RegKeyOrderProcessing, "", "Last Site", "My Shop");
        registry.WriteLong(RegKeyOrderProcessing, "", "FeaturesAvailable", 7307198);
        registry.WriteLong(RegKeyOrderProcessing, "", "ShopToFilterOn", -5);
        registry.WriteString(RegKeyOrderProcessing, "", "ShippingComments0",
                             " Two lines\r\nwith a = ; [section] \"quoted\" 'too' 100% @ £5 \\ ");
        registry.WriteString(RegKeyOrderProcessing, "", "odd=name;[x]@%", "x");
        registry.WriteString(RegKeyOrderProcessing, "", " spaced ", "  ");
        // The 13 characters and their closing NUL make 14 bytes; the empty name stands for the
        // key's default value.
        SsfSetRaw("", "", REG_SZ, std::string("default value", 14));
        // The length is given because the first byte is NUL and would otherwise end the text at
        // once. The line break and the equals sign would split an INI line if they were written as
        // they are.
        SsfSetRaw("\\OrderViews", "Blob", REG_BINARY, std::string("\x00\xff\r\n=", 5));
        registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LFont", "Arial");
        registry.WriteDword(RegKeyOrderProcessing, "\\Sites\\My Shop", "AutoArchiveOn", 1);
        // Writing a value creates the key, and deleting the value below leaves the key empty. A
        // save that listed values only would lose such a key.
        registry.WriteLong(RegKeyOrderProcessing, "\\Empty key", "Gone", 1);
        HKEY key = nullptr;
        RegOpenKeyExA(HKEY_CURRENT_USER, registry.BuildKeyPath(RegKeyOrderProcessing, "\\Empty key"), 0,
                      KEY_ALL_ACCESS, &key);
        RegDeleteValueA(key, "Gone");
        RegCloseKey(key);
    }

    // What a user's work changes afterwards: values, keys added and removed, the views file.
    void ChangeEverything() {
        // A restore has to undo each kind of change made here. One that merely merged the file
        // into the store would leave NewSince and New key behind, and one that only overwrote
        // values would not bring OrderViews back.
        CRegistryKey registry;
        registry.WriteString(RegKeyOrderProcessing, "", "Last Site", "Other Shop");
        registry.WriteLong(RegKeyOrderProcessing, "", "FeaturesAvailable", 3);
        registry.WriteString(RegKeyOrderProcessing, "", "NewSince", "added");
        registry.WriteString(RegKeyOrderProcessing, "\\New key", "Any", "value");
        HKEY key = nullptr;
        RegOpenKeyExA(HKEY_CURRENT_USER, registry.BuildKeyPath(RegKeyOrderProcessing, ""), 0, KEY_ALL_ACCESS,
                      &key);
        RegDeleteKeyA(key, "OrderViews");
        RegCloseKey(key);
        WriteWholeFile(userFields, "[Views]\r\nNumViews=1\r\nViewName1=Changed view\r\n");
    }

    // A zip of these entries, as the zip functions write one.
    void ZipOf(const std::string& zip, const std::vector<std::pair<std::string, std::string>>& entries) {
        // The texts pass one after another through the same scratch file; the name inside the zip
        // is given separately, so the scratch file's own name does not show.
        for (const auto& [name, text] : entries) {
            WriteWholeFile(Path("entry"), text);
            CString file = Path("entry").c_str();
            ASSERT_EQ(AddFileToZip(file, zip.c_str(), false, true, name.c_str(), true), ZipDone);
        }
    }

    // Every entry's text, the entries unpacked in a folder of their own.
    std::string EntriesText(const CString& zip) {
        // Emptied first, so that a second call in the same test does not list files from the zip
        // before.
        const std::string folder = Path("unpacked");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        CStringArray files;
        EXPECT_EQ(ExtractZip(zip, folder.c_str(), files, false, true), ZipDone);
        // A file's name stands on the line just before its text, so a test can look for a name
        // together with the first line of its content.
        std::string text;
        for (const std::string& name : vqtest::ListTree(folder))
            text += name + "\n" + ReadWholeFile(folder + "/" + name) + "\n";
        return text;
    }

    vqtest::ScopedEnv env;
    CString zvs;
    std::string userFields;
};

TEST_F(SavedSettingsFileTest, RestoringBringsBackExactlyTheSavedSettingsAndViewsFile) {
    StoreAwkwardSettings();
    const std::string saved = SsfTree();
    CString error;
    ASSERT_TRUE(CSavedSettingsFile::Save(zvs, error)) << Text(error);
    EXPECT_EQ(Text(error), "");
    EXPECT_TRUE(StartsWithZipSignature(zvs));
    // The entries are the settings list and the views file, as they stood.
    const std::string entries = EntriesText(zvs);
    EXPECT_NE(entries.find("Reg_Settings.ini\n[Saved Settings]"), std::string::npos) << entries;
    EXPECT_NE(entries.find("VQ_FennickOrderUsrFields.ini\n[Views]"), std::string::npos) << entries;

    ChangeEverything();
    // Makes sure the changes took hold; otherwise a restore that did nothing would pass the
    // comparison below.
    ASSERT_NE(SsfTree(), saved);
    ASSERT_TRUE(CSavedSettingsFile::Restore(zvs, error)) << Text(error);
    EXPECT_EQ(SsfTree(), saved);
    EXPECT_EQ(ReadWholeFile(userFields), "[Views]\r\nNumViews=1\r\nViewName1=Saved view\r\n");
    // The views file it replaced is kept as the saved copy.
    EXPECT_EQ(ReadWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.bak"),
              "[Views]\r\nNumViews=1\r\nViewName1=Changed view\r\n");
    // The number is negative, so this also shows that its sign survives the way through the file.
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "", "ShopToFilterOn", 0), -5);
    // Nothing is left in the temporary folder.
    EXPECT_TRUE(vqtest::ListTree(Path("tmp")).empty());
}

TEST_F(SavedSettingsFileTest, AFileWithoutAViewsFileLeavesTheViewsAlone) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "My Shop");
    // Without a views file the save still succeeds and the zip holds none. The file made
    // afterwards must then outlive the restore, since there is nothing to put in its place.
    std::filesystem::remove(userFields);
    CString error;
    ASSERT_TRUE(CSavedSettingsFile::Save(zvs, error)) << Text(error);
    WriteWholeFile(userFields, "[Views]\r\nNumViews=1\r\nViewName1=Made since\r\n");
    ASSERT_TRUE(CSavedSettingsFile::Restore(zvs, error)) << Text(error);
    EXPECT_EQ(ReadWholeFile(userFields), "[Views]\r\nNumViews=1\r\nViewName1=Made since\r\n");
}

// A file that is not a settings file, or one damaged, is refused with words and changes nothing:
// not the settings, not the views file, no saved copy of it.
TEST_F(SavedSettingsFileTest, DamagedAndForeignFilesAreRefusedAndChangeNothing) {
    StoreAwkwardSettings();
    CString error;
    ASSERT_TRUE(CSavedSettingsFile::Save(zvs, error)) << Text(error);
    const std::string good = ReadWholeFile(Text(zvs));
    // The smallest list that is accepted: one key, the settings key itself with its empty name,
    // and one value. Its last section is Key1, so a line added at the end becomes another value of
    // that key, which several cases below rely on.
    const std::string goodIni =
        "[Saved Settings]\r\nFormat=1\r\nKeys=1\r\nKey1=\r\n[Key1]\r\nLast Site=sz:Else\r\n";
    auto settingsZip = [&](const std::string& ini) {
        // The list is captured by value, because the maker runs later, when the text it was built
        // from is gone.
        return [this, ini](const std::string& zip) {
            ZipOf(zip,
                  {{"Reg_Settings.ini", ini}, {"VQ_FennickOrderUsrFields.ini", "[Views]\r\nNumViews=0\r\n"}});
        };
    };
    // The last member is a part of the message the refusal must contain, so a case that is refused
    // for another reason fails.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make; // writes the file at the path
        const char* said;
    };
    // Format 1 names bare subkeys, while format 2 puts a tree's name and a bar before them. Names
    // are compared without regard to case, which makes Utilities and utilities one tree and "last
    // site" a second Last Site. 4294967296 is 2 to the power 32, one more than a DWORD holds, and
    // the percent sign in 50% has no code after it. The first maker does nothing, so no file
    // exists at its path.
    const std::vector<Case> cases = {
        {"missing", [](const std::string&) {}, "was not found"},
        {"a text file", [](const std::string& p) { WriteWholeFile(p, "Last Site=Else\r\n"); },
         "is not a settings file"},
        {"a zip of orders",
         [&](const std::string& p) {
             ZipOf(p, {{"orders.csv", "1,2,3\r\n"}});
         },
         "is not a settings file"},
        {"an INI file of another kind", settingsZip("[Views]\r\nNumViews=2\r\n"), "is not a settings file"},
        {"cut short", [&](const std::string& p) { WriteWholeFile(p, good.substr(0, good.size() / 2)); },
         "is damaged"},
        {"a byte changed inside an entry",
         [&](const std::string& p) {
             std::string bytes = good;
             // XOR with a value other than 0 gives a different byte whatever stood there, while
             // the file keeps its length. That sets this case apart from the one cut short.
             bytes[60] = static_cast<char>(bytes[60] ^ 0x55);
             WriteWholeFile(p, bytes);
         },
         "is damaged"},
        {"a later form", settingsZip("[Saved Settings]\r\nFormat=3\r\nKeys=0\r\n"),
         "form this program does not know"},
        {"fewer keys than it counts", settingsZip("[Saved Settings]\r\nFormat=1\r\nKeys=2\r\nKey1=\r\n"),
         "Key2 is missing"},
        {"a key climbing out",
         settingsZip("[Saved Settings]\r\nFormat=1\r\nKeys=1\r\nKey1=\\..\\..\\Other\r\n"),
         "Key1 is missing or not a key name"},
        {"a key of no tree we keep",
         settingsZip("[Saved Settings]\r\nFormat=2\r\nKeys=1\r\nKey1=Storefront|\\Sites\r\n"),
         "Key1 is missing or not a key name"},
        {"a key without its tree", settingsZip("[Saved Settings]\r\nFormat=2\r\nKeys=1\r\nKey1=\\Sites\r\n"),
         "Key1 is missing or not a key name"},
        {"a key twice in one tree",
         settingsZip("[Saved Settings]\r\nFormat=2\r\nKeys=2\r\nKey1=Utilities|\\Email Server\r\n"
                     "Key2=utilities|\\email server\r\n"),
         "is there twice"},
        {"values of no key", settingsZip(goodIni + "[Key7]\r\nA=sz:b\r\n"), "belongs to no key"},
        {"a value of no known kind", settingsZip(goodIni + "Odd=xx:1\r\n"), "the value Odd"},
        {"a number too large", settingsZip(goodIni + "N=dword:4294967296\r\n"), "the value N"},
        {"a broken escape", settingsZip(goodIni + "T=sz:50%\r\n"), "the value T"},
        {"a value twice", settingsZip(goodIni + "last site=sz:Again\r\n"), "the values of Key1"},
        // A good settings list whose views file is not one: nothing of the list is applied either.
        {"a views file that is none",
         [&](const std::string& p) {
             // The length 3 is needed because the content starts with a NUL. The settings list
             // beside it is good, so both entries have to be checked before either is applied.
             ZipOf(p, {{"Reg_Settings.ini", goodIni},
                       {"VQ_FennickOrderUsrFields.ini", std::string("\0\1\2", 3)}});
         },
         "holds no views"},
    };
    const std::string settingsBefore = SsfTree();
    const std::string viewsBefore = ReadWholeFile(userFields);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("refused" + std::to_string(++n) + ".zvs");
        c.make(path);
        // Refused before any question is asked.
        bool asked = false;
        // The callback would answer Yes, so a restore that asked too early would also go on and
        // fail the comparisons below.
        EXPECT_FALSE(CSavedSettingsFile::Restore(path.c_str(), error, [&] { return asked = true; }));
        EXPECT_FALSE(asked);
        EXPECT_NE(Text(error).find(c.said), std::string::npos) << Text(error);
        EXPECT_NE(Text(error).find("Nothing was changed."), std::string::npos) << Text(error);
        EXPECT_EQ(SsfTree(), settingsBefore);
        EXPECT_EQ(ReadWholeFile(userFields), viewsBefore);
        // The saved copy is made when a views file is replaced, so finding one would mean that the
        // restore had already begun.
        EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/VQ_FennickOrderUsrFields.bak"));
    }
    // The same list in a sound file is taken, once the question is answered Yes; No changes nothing.
    settingsZip(goodIni)(Path("sound.zvs"));
    // The count runs over both restores: the first question makes it 1, which is not above 1 and
    // means No, and the second makes it 2, which means Yes.
    int questions = 0;
    EXPECT_FALSE(
        CSavedSettingsFile::Restore(Path("sound.zvs").c_str(), error, [&] { return ++questions > 1; }));
    // Answering No returns false like a refusal, but with an empty error. The text left by the
    // last refused case has to be cleared for that, and it is how a caller tells the two apart.
    EXPECT_EQ(Text(error), "");
    EXPECT_EQ(SsfTree(), settingsBefore);
    EXPECT_TRUE(CSavedSettingsFile::Restore(Path("sound.zvs").c_str(), error, [&] {
        return ++questions > 1;
    })) << Text(error);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(Text(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "Last Site", "")), "Else");
}

// The settings are applied first; when the views file then cannot be replaced they go back.
TEST_F(SavedSettingsFileTest, WhenTheViewsFileCannotBeReplacedTheSettingsGoBackAsTheyWere) {
    StoreAwkwardSettings();
    CString error;
    ASSERT_TRUE(CSavedSettingsFile::Save(zvs, error)) << Text(error);
    ChangeEverything();
    // Taken after the changes: going back means going back to this state, not to the one in the
    // saved file.
    const std::string changed = SsfTree();
    std::filesystem::remove(userFields);
    // A folder with something in it now has the views file's name, so no file can be put in its
    // place. The file had to be removed first to make room for the folder.
    std::filesystem::create_directories(userFields + "/in the way");
    EXPECT_FALSE(CSavedSettingsFile::Restore(zvs, error));
    EXPECT_EQ(Text(error), "The settings could not be restored from " + Text(zvs) + ". Nothing was changed.");
    EXPECT_EQ(SsfTree(), changed);
}

// Passwords the store keeps scrambled stay scrambled in the file; the one kept in the clear (the
// order file password) and the marketplace keys are scrambled in the file and come back as stored.
TEST_F(SavedSettingsFileTest, NoPasswordIsWrittenInTheClear) {
    CRegistryKey registry;
    struct Secret {
        const char* subkey;
        const char* name;
        const char* plain;
        bool storedScrambled;
    };
    // The last column tells how the store holds the secret, not how the file must hold it. In the
    // file none of them may be readable, wherever they came from.
    const Secret secrets[] = {
        {"\\TrackOrders\\My Shop", "Password", "Track-Pass-31", true},
        {"\\Email Server", "Password", "Mail-Pass-32", true},
        {"\\OrderImport", "OrderFilePassword", "Zip-Pass-33", false},
        {"\\Marketplaces", "EbayLiveAppId", "App-Id-34", false},
        {"\\Marketplaces", "EbaySandboxDevId", "Dev-Id-35", false},
        {"\\Marketplaces", "EbayLiveCertId", "Cert-Id-36", true},
    };
    for (const Secret& secret : secrets) {
        CString stored = secret.plain;
        // Puts the value in the form the store keeps it in; the others are stored as plain text.
        if (secret.storedScrambled)
            ScrambleTextReversed(CString(secret.plain), stored);
        registry.WriteString(RegKeyOrderProcessing, secret.subkey, secret.name, stored);
    }
    CString error;
    ASSERT_TRUE(CSavedSettingsFile::Save(zvs, error)) << Text(error);
    const std::string entries = EntriesText(zvs);
    const std::string bytes = ReadWholeFile(Text(zvs));
    for (const Secret& secret : secrets) {
        // Both the unpacked entries and the raw bytes of the zip are searched, since compression
        // could hide a password from a search of the raw bytes alone.
        EXPECT_EQ(entries.find(secret.plain), std::string::npos) << secret.plain;
        EXPECT_EQ(bytes.find(secret.plain), std::string::npos) << secret.plain;
    }
    // The prefix marks a value that was plain in the store, so that the restore can turn it back.
    // Values already scrambled there need no such mark.
    EXPECT_NE(entries.find("OrderFilePassword=scrambled:"), std::string::npos) << entries;

    // Stored over the saved password, so that finding Zip-Pass-33 afterwards shows it came from
    // the file.
    registry.WriteString(RegKeyOrderProcessing, "\\OrderImport", "OrderFilePassword", "Changed");
    ASSERT_TRUE(CSavedSettingsFile::Restore(zvs, error)) << Text(error);
    EXPECT_EQ(Text(GetOrderFilePassword()), "Zip-Pass-33");
    CString plain;
    // Unscrambling once gives the plain password, so the save did not scramble the stored text a
    // second time.
    UnscrambleTextReversed(
        registry.ReadString(RegKeyOrderProcessing, "\\TrackOrders\\My Shop", "Password", ""), plain);
    EXPECT_EQ(Text(plain), "Track-Pass-31");
}

// A shop's whole set-up moves to a new home: the mail server with its login, the assistant
// messages switched off, the order list's own key, beside the settings key. The mail password
// stays scrambled as the store keeps it, in the file as in the new home.
TEST_F(SavedSettingsFileTest, TheWholeSetUpMovesToANewHome) {
    StoreAwkwardSettings();
    CEmailSetup mail(RegKeyUtilities, "", false);
    mail.m_nEmailType = CEmailSetup::kSmtp;
    mail.m_strHost = "mail.example.com";
    mail.m_nPort = 465;
    mail.m_bSSL = TRUE;
    mail.m_strSenderName = "Wendle Crafts";
    mail.m_strReplyAddress = "shop@example.com";
    mail.m_bNeedUserName = TRUE;
    mail.m_strUserName = "shop";
    mail.m_strPassword = "Mail-Pass-41";
    ASSERT_TRUE(mail.Save());
    const CAssistantMessageStore hints("Fennick Order Processing");
    hints.Write("A tip the shop has read", true);
    hints.WriteFutureMessagesOff(true);
    CRegistryKey().WriteBool(RegKeyWendleOrders, "", "GetSelectedItemsTotal", false);
    const int trees[] = {RegKeyOrderProcessing, RegKeyUtilities, RegKeyWendleOrders};
    // One text for each tree, so that a difference after the restore names the tree it is in.
    std::map<int, std::string> saved;
    for (int tree : trees)
        saved[tree] = SsfTree(tree);
    CString error;
    ASSERT_TRUE(CSavedSettingsFile::Save(zvs, error)) << Text(error);
    EXPECT_EQ(EntriesText(zvs).find("Mail-Pass-41"), std::string::npos);

    // Another person's home on the same machine: nothing stored yet.
    vqtest::ScopedEnv home;
    // The store is looked up below this folder, so from here on the program sees a new and empty
    // one. The zip was written before the switch and is reached by its full path.
    home.Set("XDG_CONFIG_HOME", Path("second-home/.config"));
    // If the new home already held the settings, the comparisons after the restore would prove
    // nothing.
    for (int tree : trees)
        ASSERT_EQ(SsfTree(tree), "") << tree;
    ASSERT_TRUE(CSavedSettingsFile::Restore(zvs, error)) << Text(error);
    for (int tree : trees)
        EXPECT_EQ(SsfTree(tree), saved[tree]) << tree;
    // Made after the restore, so its fields come from the new home and not from the object that
    // was saved.
    const CEmailSetup restored(RegKeyUtilities, "", false);
    EXPECT_EQ(restored.m_nEmailType, CEmailSetup::kSmtp);
    EXPECT_EQ(Text(restored.m_strHost), "mail.example.com");
    EXPECT_EQ(restored.m_nPort, 465);
    EXPECT_TRUE(restored.m_bSSL);
    EXPECT_EQ(Text(restored.m_strUserName), "shop");
    EXPECT_EQ(Text(restored.m_strPassword), "Mail-Pass-41");
    // The hints object dates from before the change of home, so it has to look in the store at the
    // time of the call for this to hold.
    EXPECT_TRUE(hints.ReadFutureMessagesOff());
    EXPECT_TRUE(hints.IsSwitchedOff("A tip the shop has read"));
}

// A file of the earlier form holds the settings key alone: restoring it leaves the other trees.
TEST_F(SavedSettingsFileTest, AFileOfTheEarlierFormRestoresTheSettingsKeyOnly) {
    // Format 1 with a bare, empty key name: the list has no place to name a tree, so it can only
    // mean the settings key.
    ZipOf(Path("earlier.zvs"), {{"Reg_Settings.ini", "[Saved Settings]\r\nFormat=1\r\nKeys=1\r\nKey1=\r\n"
                                                     "[Key1]\r\nLast Site=sz:Else\r\n"}});
    CRegistryKey().WriteString(RegKeyUtilities, "\\Email Server", "SMTPHost", "mail.example.com");
    // Reading the file's INI settles this one first.
    CRegistryKey().WriteBool(RegKeyUtilities, "", "CacheIni", true);
    // Taken after the two writes above, so it holds the mail host as well as the cache setting.
    const std::string utilities = SsfTree(RegKeyUtilities);
    CString error;
    ASSERT_TRUE(CSavedSettingsFile::Restore(Path("earlier.zvs").c_str(), error)) << Text(error);
    // The settings key is replaced as a whole and ends with the file's single value; type 1 is
    // REG_SZ.
    EXPECT_EQ(SsfTree(), "[]\nLast Site (1) Else\n");
    EXPECT_EQ(SsfTree(RegKeyUtilities), utilities);
}

class SavedSettingsWindowObjectTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The order window keeps state in globals, which would carry over from one test to the
        // next. They are reset before and after, so neighbouring tests do not see each other's
        // settings.
        vqtest::ResetOrderWindowGlobals();
        WriteWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini",
                       "[Views]\r\nNumViews=1\r\nViewName1=Saved view\r\n");
    }
    void TearDown() override {
        vqtest::ResetOrderWindowGlobals();
        SandboxTest::TearDown();
    }
    vqtest::ScriptedMessageBoxes boxes;
};

// The save writes the object's settings first; once the object has restored settings, its close
// writes nothing over them, neither the settings nor the views.
TEST_F(SavedSettingsWindowObjectTest, TheCloseAfterARestoreDoesNotOverwriteIt) {
    CWendleOrdersDlg orders;
    orders.LoadSettings(0);
    COrderFeatures features = orders.GetFeatures();
    // Set in the object only. The file can hold this number only if the save first writes the
    // object's settings to the store.
    features.nFeaturesAvailable = 0x1234;
    orders.SetFeatures(features);
    const CString zvs = Path("shop.zvs").c_str();
    CString error;
    ASSERT_TRUE(orders.SaveSettingsToFile(zvs, error)) << Text(error);
    CRegistryKey registry;
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", "FeaturesAvailable", 0), 0x1234);
    EXPECT_EQ(Text(registry.ReadString(RegKeyOrderProcessing, "", "SettingsFile", "")), Text(zvs));
    // Taken after the save, so it includes the file's path under SettingsFile, and the restored
    // tree must include it too.
    const std::string saved = SsfTree();

    // Store, views file and object are each given something other than what was saved: 99 in the
    // store, no views in the file and 0x5678 in the object. Whichever of them survived the restore
    // or the close would show in the comparisons.
    registry.WriteLong(RegKeyOrderProcessing, "", "FeaturesAvailable", 99);
    WriteWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini", "[Views]\r\nNumViews=0\r\n");
    features.nFeaturesAvailable = 0x5678;
    orders.SetFeatures(features);
    ASSERT_TRUE(orders.RestoreSettingsFromFile(zvs, error)) << Text(error);
    EXPECT_EQ(SsfTree(), saved);

    // Marks the views as changed, which gives the close a reason to write them. The views file
    // must still hold the saved view afterwards.
    orders.GetOrderList().m_bViewsChanged = true;
    EXPECT_TRUE(orders.OnClose());
    EXPECT_TRUE(orders.IsClosing());
    EXPECT_EQ(SsfTree(), saved);
    EXPECT_EQ(ReadWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini"),
              "[Views]\r\nNumViews=1\r\nViewName1=Saved view\r\n");

    // A refused file leaves the object saving as before.
    CWendleOrdersDlg other;
    // This second object reads the restored store, which holds 0x1234. Its own restore fails, so
    // its saving has to stay switched on.
    other.LoadSettings(0);
    EXPECT_FALSE(other.RestoreSettingsFromFile(Path("none.zvs").c_str(), error));
    other.SetFeatures(features);
    other.SaveSettings(false);
    // The 0x5678 set after the refusal reached the store, so just a restore that succeeded stops
    // an object from saving.
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", "FeaturesAvailable", 0), 0x5678);
}

} // namespace
