/*
 * Takes a view of the order list through a file and back, and checks what survives. The path is
 * the same wherever an import succeeds: Read fills a Content from the file, FindView looks its
 * name up in the target list, AddView appends a view when there is none, and Apply writes the
 * columns and settings into the chosen view. The remaining tests feed Read hand-written files of
 * several versions and check the limit on views and a failed write. Lists are built in memory and
 * files go into the sandbox's temporary folder, so no test depends on another.
 */
#include "Main/orders/ViewFile.h"

#include "Common/Orders/ViewField.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A list of fields with the given ids and one view, "Orders", showing them in that order.
class kVfList {
public:
    explicit kVfList(std::initializer_list<long> ids) {
        for (long id : ids) {
            CString name;
            name.Format("Field %ld", id);
            owned.push_back(
                std::make_unique<CViewField>(id, name, 1, 100, "", 1, 1, 1, 0, false, false, 100));
            // As the views reader leaves them: every view names its columns.
            owned.back()->m_strViewNames[0] = name;
            // The list takes a bare pointer, so owned has to keep the field alive. Each field sits
            // on the heap, which means growth of owned does not move it and the pointer stays
            // good.
            list.m_arrViewFields.push_back(owned.back().get());
        }
        list.m_nNumViews = 1;
        list.m_arrViewNames.Add("Orders");
    }
    // Finds a field by id, not by position: with ids 1, 2, 5 and 140, Field(140) is the fourth. An
    // id that was not passed to the constructor throws, which fails the test at once.
    CViewField& Field(long id) {
        for (auto& field : owned) {
            if (field->m_nID == id)
                return *field;
        }
        throw std::out_of_range("no field");
    }
    CBaseWendleOrders list;
    std::vector<std::unique_ptr<CViewField>> owned;
};

// Ends each line with CR LF, the last one too: "a" and "b" give "a\r\nb\r\n".
std::string kVfCrlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

class ViewFileTest : public vqtest::SandboxTest {
protected:
    CString PathOf(const char* name) { return CString((Temp() + "/" + name).c_str()); }
};

TEST_F(ViewFileTest, ExportedViewImportsIntoAnotherInstallationAsTheSameView) {
    kVfList from({1, 2, 5, 140});
    ViewRecord& record = from.list.m_ViewRecords[0];
    record.Separator = ";";
    record.QuoteChar = "\"";
    record.IncHeaders = true;
    record.Exportable = true;
    record.ExportFile = PathOf("out.csv");
    record.OutputFormat = 3;
    record.ViewID = 5; // not carried by the file
    // Positions count from 1 and belong to a view, here view 0. The columns therefore run 5, 1,
    // 140, which differs from the id order and shows that the file keeps the position and not the
    // id order.
    from.Field(5).m_nViewOrder[0] = 1;
    from.Field(5).m_strViewNames[0] = "When";
    from.Field(1).m_nViewOrder[0] = 2;
    // The value begins with a bracket, as the section headings of the file do, and must still come
    // back unchanged.
    from.Field(1).m_strViewValues[0] = "[%5%] x";
    from.Field(1).m_bTotal = true;
    from.Field(140).m_nViewOrder[0] = 3;
    from.Field(140).m_bNoExport = true;
    const CString path = PathOf("orders.zvv");
    ASSERT_TRUE(ViewFile::Write(path, from.list, 0, "Shipping export"));

    kVfList to({1, 2, 5, 140});
    // Makes the name in view 0 differ from the default "Field 2", so the check below can tell
    // where the name in the new view came from.
    to.Field(2).m_strViewNames[0] = "Kept name";
    ViewFile::Content content;
    ASSERT_EQ(ViewFile::Read(path, content), ViewFile::ReadResult::Read);
    EXPECT_EQ(content.nVersion, 5);
    EXPECT_EQ(ViewFile::FindView(to.list, content.strName), -1);
    // The target has one view, at index 0, so the new one lands at index 1.
    const long view = ViewFile::AddView(to.list, content.strName);
    ASSERT_EQ(view, 1);
    ViewFile::Apply(content, to.list, view);

    EXPECT_EQ(to.list.m_nNumViews, 2);
    EXPECT_EQ(to.list.m_nCurrentView, 1);
    EXPECT_EQ(to.list.m_arrViewNames[1], "Shipping export");
    const ViewRecord& imported = to.list.m_ViewRecords[1];
    EXPECT_EQ(imported.Separator, ";");
    EXPECT_EQ(imported.QuoteChar, "\"");
    EXPECT_TRUE(imported.IncHeaders);
    EXPECT_TRUE(imported.Exportable);
    EXPECT_EQ(imported.ExportFile, record.ExportFile);
    EXPECT_EQ(imported.OutputFormat, 3);
    EXPECT_EQ(imported.ViewID, 0);
    // A newly added view has this set, while importing over an existing view leaves its value
    // alone, as the overwrite test below checks.
    EXPECT_TRUE(imported.ViewStoreFilter);
    EXPECT_EQ(to.Field(5).m_nViewOrder[1], 1);
    EXPECT_EQ(to.Field(1).m_nViewOrder[1], 2);
    EXPECT_EQ(to.Field(140).m_nViewOrder[1], 3);
    // Position 0 means that the view does not show the field.
    EXPECT_EQ(to.Field(2).m_nViewOrder[1], 0);
    EXPECT_EQ(to.Field(5).m_strViewNames[1], "When");
    EXPECT_EQ(to.Field(1).m_strViewValues[1], "[%5%] x");
    EXPECT_TRUE(to.Field(1).m_bTotal);
    EXPECT_TRUE(to.Field(140).m_bNoExport);
    // A field without a name in the new view takes the one of the view before it.
    EXPECT_EQ(to.Field(2).m_strViewNames[1], "Kept name");
    EXPECT_TRUE(to.list.m_bViewsChanged);
    // Importing again finds the view by name.
    EXPECT_EQ(ViewFile::FindView(to.list, content.strName), 1);
}

// Files as other versions wrote them.
struct kVfCase {
    const char* what;
    std::string text;
    ViewFile::ReadResult result;
    // The column ids in file order; empty when the file is refused.
    std::vector<long> ids;
    const char* separator;
};

// In version 1 the shift starts after 131: 140 becomes 175 and 132 becomes 167, but 131 stays.
// Field sections are read by number until one is missing, so in the file without [Field2] the
// section [Field3] is not reached. A file with no version gives CantOpen, while a version of 0 or
// below gives Invalid.
TEST_F(ViewFileTest, ReadsEachVersionAsItsWriterMeantIt) {
    const kVfCase cases[] = {
        {"version 1 raises the later ids by 35",
         kVfCrlf({"[ViewDetails]", "Version=1", "Name=Old", "Separator=|", "[Field1]", "ID=140", "[Field2]",
                  "ID=131", "[Field3]", "ID=132"}),
         ViewFile::ReadResult::Read,
         {175, 131, 167},
         "|"},
        {"version 2 keeps its ids",
         kVfCrlf({"[ViewDetails]", "Version=2", "Name=Two", "Separator=,", "[Field1]", "ID=140"}),
         ViewFile::ReadResult::Read,
         {140},
         ","},
        {"no separator reads as an empty one",
         kVfCrlf({"[ViewDetails]", "Version=5", "Name=Bare", "[Field1]", "ID=1", "[Field3]", "ID=2"}),
         ViewFile::ReadResult::Read,
         {1},
         ""},
        {"no version",
         kVfCrlf({"[ViewDetails]", "Name=X", "[Field1]", "ID=1"}),
         ViewFile::ReadResult::CantOpen,
         {},
         ""},
        {"version 0",
         kVfCrlf({"[ViewDetails]", "Version=0", "Name=X"}),
         ViewFile::ReadResult::Invalid,
         {},
         ""},
        {"version below 0", kVfCrlf({"[ViewDetails]", "Version=-2"}), ViewFile::ReadResult::Invalid, {}, ""},
    };
    for (const kVfCase& row : cases) {
        const CString path = PathOf("case.zvv");
        vqtest::WriteWholeFile(path.GetString(), row.text);
        // Each row needs a fresh Content, because the refused files expect no columns and an empty
        // separator, and leftovers of the row before would spoil that.
        ViewFile::Content content;
        EXPECT_EQ(ViewFile::Read(path, content), row.result) << row.what;
        std::vector<long> ids;
        for (const ViewFile::Column& column : content.Columns)
            ids.push_back(column.nID);
        EXPECT_EQ(ids, row.ids) << row.what;
        EXPECT_EQ(content.Record.Separator, row.separator) << row.what;
    }
    // A missing file reads as one without a version.
    ViewFile::Content content;
    EXPECT_EQ(ViewFile::Read(PathOf("absent.zvv"), content), ViewFile::ReadResult::CantOpen);
}

// Id 99 is unknown to the list, yet it uses up position 1, so field 2 gets position 2. Field 3,
// shown before the import, drops to 0 because the file does not name it.
TEST_F(ViewFileTest, UnknownIdLeavesItsPlaceEmptyAndOverwriteReplacesTheColumns) {
    kVfList list({1, 2, 3});
    list.Field(3).m_nViewOrder[0] = 1;
    list.list.m_ViewRecords[0].ViewStoreFilter = false;
    list.list.m_ViewRecords[0].ViewID = 3;
    const CString path = PathOf("gap.zvv");
    vqtest::WriteWholeFile(path.GetString(), kVfCrlf({"[ViewDetails]", "Version=5", "Name=Orders", "[Field1]",
                                                      "ID=99", "Name=Gone", "[Field2]", "ID=2", "Name=Two"}));
    ViewFile::Content content;
    ASSERT_EQ(ViewFile::Read(path, content), ViewFile::ReadResult::Read);
    // The name in the file is that of the existing view, so the import replaces view 0 and adds
    // none.
    const long target = ViewFile::FindView(list.list, content.strName);
    ASSERT_EQ(target, 0);
    ViewFile::Apply(content, list.list, target);
    EXPECT_EQ(list.Field(2).m_nViewOrder[0], 2);
    EXPECT_EQ(list.Field(3).m_nViewOrder[0], 0);
    EXPECT_EQ(list.Field(1).m_nViewOrder[0], 0);
    EXPECT_EQ(list.list.m_nNumViews, 1);
    // What the file does not carry stays as the view had it.
    EXPECT_FALSE(list.list.m_ViewRecords[0].ViewStoreFilter);
    EXPECT_EQ(list.list.m_ViewRecords[0].ViewID, 3);
}

TEST_F(ViewFileTest, NoViewIsAddedPastTheLimit) {
    kVfList list({1});
    // One view short of the limit, so the first AddView takes the last free index and the second
    // is refused with -1.
    list.list.m_nNumViews = ViewFile::kImportViewLimit - 1;
    // The name array has to be as long as the view count, so that the added name lands at the
    // index AddView returns.
    list.list.m_arrViewNames.SetSize(list.list.m_nNumViews);
    EXPECT_EQ(ViewFile::AddView(list.list, "Last"), ViewFile::kImportViewLimit - 1);
    EXPECT_EQ(ViewFile::AddView(list.list, "One too many"), -1);
    EXPECT_EQ(list.list.m_nNumViews, ViewFile::kImportViewLimit);
    EXPECT_EQ(list.list.m_arrViewNames[ViewFile::kImportViewLimit - 1], "Last");
}

TEST_F(ViewFileTest, UnwritableFileRefusesTheExport) {
    kVfList list({1});
    // The folder does not exist, so the file cannot be created, and Write reports that by
    // returning false.
    EXPECT_FALSE(ViewFile::Write(PathOf("no-such-folder/view.zvv"), list.list, 0, "Orders"));
}

} // namespace
