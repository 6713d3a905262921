// The customer file writer: quoting, line ends, and a file put in place only when whole.
#include "Main/catalog/CustomerFile.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(CustomerFileValueTest, ValuesAreQuotedWithTheirQuotesDoubled) {
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"", "\"\""},
        {"Ann", "\"Ann\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line1\r\nline2", "\"line1\r\nline2\""},
        {"a,b", "\"a,b\""},
        {"it's", "\"it's\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CustomerFileValue(c.value)), c.written) << c.value;
}

// Keeps a folder from being written to, even by root (an immutable folder), for its lifetime.
class LockedFolder {
public:
    explicit LockedFolder(const std::string& path) : m_path(path) {
        if (geteuid() != 0) {
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
            m_locked = true;
            return;
        }
        m_locked = SetImmutable(true);
    }
    ~LockedFolder() {
        if (!m_locked)
            return;
        if (geteuid() == 0)
            SetImmutable(false);
        else
            fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::replace);
    }
    bool Locked() const { return m_locked; }

private:
    bool SetImmutable(bool on) {
        const int descriptor = open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
        if (descriptor < 0)
            return false;
        int flags = 0;
        bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        close(descriptor);
        return done;
    }

    std::string m_path;
    bool m_locked = false;
};

class CustomerFileWriterTest : public vqtest::SandboxTest {};

TEST_F(CustomerFileWriterTest, WritesTheHeaderAndSeventeenQuotedValuesPerLineEachEndingInCrLf) {
    const std::string file = Path("out/sub/customers.csv");
    CCustomerFileWriter writer;
    ASSERT_TRUE(writer.Open(file.c_str()));
    CStringArray values;
    for (const char* value : {"Ann", "A1", "", "1 High St", "", "", "", "Kent", "AB1 2CD", "UK", "", "", "01",
                              "a@b.c", "0", "", "say \"hi\"\r\nbye"})
        values.Add(value);
    ASSERT_TRUE(writer.WriteRow(values));
    CStringArray shortRow;
    shortRow.Add("Bob");
    ASSERT_TRUE(writer.WriteRow(shortRow));
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(
        vqtest::ReadWholeFile(file),
        std::string(kCustomerFileHeading) +
            "\r\n\"Ann\",\"A1\",\"\",\"1 High St\",\"\",\"\",\"\",\"Kent\",\"AB1 "
            "2CD\",\"UK\",\"\",\"\",\"01\","
            "\"a@b.c\",\"0\",\"\",\"say \"\"hi\"\"\r\nbye\"\r\n"
            "\"Bob\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    // Nothing of the work file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("out/sub")), fs::directory_iterator()), 1);
}

TEST_F(CustomerFileWriterTest, AnExportThatCannotFinishLeavesTheOldFile) {
    fs::create_directories(Path("locked"));
    const std::string file = Path("locked/customers.csv");
    vqtest::WriteWholeFile(file, "old\r\n");
    {
        LockedFolder lock(Path("locked"));
        if (!lock.Locked())
            GTEST_SKIP() << "the folder cannot be locked here";
        CCustomerFileWriter writer;
        EXPECT_FALSE(writer.Open(file.c_str()));
        EXPECT_FALSE(writer.Commit());
    }
    EXPECT_EQ(vqtest::ReadWholeFile(file), "old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("locked")), fs::directory_iterator()), 1);

    // A target that cannot be replaced (a folder of that name): the work file goes, the target stays.
    fs::create_directories(Path("taken/customers.csv"));
    CCustomerFileWriter writer;
    ASSERT_TRUE(writer.Open(Path("taken/customers.csv").c_str()));
    EXPECT_FALSE(writer.Commit());
    EXPECT_TRUE(fs::is_directory(Path("taken/customers.csv")));
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("taken")), fs::directory_iterator()), 1);
}

} // namespace
