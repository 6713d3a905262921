/*
 * Runs Access-style functions inside SQLite and compares their results, as text, with what Access
 * gives. A test hands an expression to Eval, which wraps it in a SELECT on the fixture's own
 * connection and reduces failures to one marker. Fixed inputs are checked from a table, the clock
 * functions against the system clock, and loading by opening many connections on several threads
 * at once.
 */
#include "support/SqliteWithAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so each has a connection of its own with the
// functions loaded into it.
class AccessFunctionsTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so a module that did not load is
    // reported once with its reason instead of failing row by row.
    void SetUp() override { ASSERT_TRUE(m_db.Loaded()) << m_db.LoadError(); }

    // The value of SELECT expression as text; "<null>" for NULL, "<error>" when SQLite refuses it.
    std::string Eval(const std::string& expression) {
        std::string result = m_db.FirstValue("SELECT " + expression);
        return result == "<none>" || result.starts_with("<error>") ? "<error>" : result;
    }

    vqtest::SqliteWithAccess m_db;
};

struct Call {
    const char* expression;
    const char* result;
};

// Adding months keeps to the end of a shorter month: 2009/01/31 plus one month is 2009/02/28. A
// plain number is a day count from 1899/12/30, so 39903.5 is noon on 2009/03/31. Weeks start on
// Sunday: 'ww' from Saturday 2009/03/28 to the next day crosses one start and gives 1, while 'w'
// counts full seven-day spans and gives 0 for six days.
TEST_F(AccessFunctionsTest, FunctionsGiveWhatAccessGives) {
    // In a Format pattern "mm" means the month, but minutes when it follows the hour. InStr
    // ignores case and counts from the start of the text even when the search begins later: from
    // 8, "Hello World Wide" skips the W at 7 and gives 13. NULL passes through many functions, but
    // CStr and CLng refuse it and Nz replaces it. CInt refuses 40000, as its range ends at 32767.
    const std::vector<Call> calls = {
        // Val reads the number at the start, skipping blanks anywhere.
        {"Val('  12 34abc')", "1234"},
        {"Val('3.5kg')", "3.5"},
        {"Val('-1.5e2x')", "-150"},
        {"Val('&HFF')", "255"},
        {"Val('abc')", "0"},
        {"Val('')", "0"},
        {"Val(NULL)", "<null>"},
        {"Val(iif(NULL IS NULL, '', 'x'))", "0"},
        {"Nz(NULL)", ""},
        {"Nz(NULL, 5)", "5"},
        {"Nz(0, 5)", "0"},
        {"Nz('a', 'b')", "a"},
        // Dates in and out in the stored form.
        {"DateAdd('d', 1, '2009/03/31 14:05')", "2009/04/01 14:05"},
        {"DateAdd('m', 1, '2009/01/31 10:00')", "2009/02/28 10:00"},
        {"DateAdd('yyyy', -1, '2008/02/29')", "2007/02/28 00:00"},
        {"DateAdd('q', 1, '2009/11/30')", "2010/02/28 00:00"},
        {"DateAdd('h', -15, '2009/03/31 14:05')", "2009/03/30 23:05"},
        {"DateAdd('n', 30, '2009/12/31 23:45')", "2010/01/01 00:15"},
        {"DateAdd('s', -1, '2009/01/01 00:00')", "2008/12/31 23:59:59"},
        {"DateAdd('ww', 2, '2009/03/31 14:05')", "2009/04/14 14:05"},
        {"DateAdd('d', 1, '2009-03-31T14:05:30')", "2009/04/01 14:05:30"},
        {"DateAdd('d', 1, '3/31/2009')", "2009/04/01 00:00"},
        {"DateAdd('d', 0, 39903.5)", "2009/03/31 12:00"},
        {"DateAdd('d', 1, '')", "<null>"},
        {"DateAdd('d', 1, NULL)", "<null>"},
        {"DateAdd('d', 1, 'soon')", "<error>"},
        {"DateAdd('x', 1, '2009/03/31')", "<error>"},
        // DateDiff counts the boundaries crossed.
        {"DateDiff('d', '2009/03/31 23:59', '2009/04/01 00:01')", "1"},
        {"DateDiff('d', '2009/04/01 00:01', '2009/03/31 23:59')", "-1"},
        {"DateDiff('m', '2009/01/31', '2009/02/01')", "1"},
        {"DateDiff('yyyy', '2008/12/31', '2009/01/01')", "1"},
        {"DateDiff('q', '2009/03/31', '2009/04/01')", "1"},
        {"DateDiff('h', '2009/03/31 14:59', '2009/03/31 15:00')", "1"},
        {"DateDiff('n', '2009/03/31 14:05', '2009/03/31 13:05')", "-60"},
        {"DateDiff('s', '2009/03/31 14:05', '2009/03/31 14:06:30')", "90"},
        {"DateDiff('ww', '2009/03/28', '2009/03/29')", "1"},
        {"DateDiff('w', '2009/03/28', '2009/04/03')", "0"},
        {"DateDiff('d', NULL, '2009/03/31')", "<null>"},
        {"DatePart('q', '2009/08/15')", "3"},
        {"DatePart('y', '2009/03/01')", "60"},
        {"DatePart('ww', '2009/01/04')", "2"},
        {"Weekday('2009/03/29')", "1"},
        {"Year('2009/03/31 14:05')", "2009"},
        {"Month('3/31/2009')", "3"},
        {"Day('2009/03/31 14:05')", "31"},
        {"Hour('2009/03/31 14:05')", "14"},
        {"Minute('2009/03/31 14:05')", "5"},
        {"Second('2009/03/31 14:05:09')", "9"},
        {"DateSerial(2009, 13, 1)", "2010/01/01 00:00"},
        {"DateSerial(2009, 3, 0)", "2009/02/28 00:00"},
        {"CDate('31-Mar-2009 2:05 PM')", "2009/03/31 14:05"},
        {"CDate('12:30 AM')", "1899/12/30 00:30"},
        {"DateValue('2009/03/31 14:05')", "2009/03/31 00:00"},
        // SQLite's own date() with arguments is left as it was.
        {"date('2009-03-31 10:00')", "2009-03-31"},
        // Format, dates and numbers.
        {"Format('2009/03/31 14:05', 'dd/mm/yyyy hh:nn')", "31/03/2009 14:05"},
        {"Format('2009/03/31 14:05', 'd mmm yy')", "31 Mar 09"},
        {"Format('2009/03/31 14:05', 'dddd, mmmm d')", "Tuesday, March 31"},
        {"Format('2009/03/31 14:05', 'h:mm AM/PM')", "2:05 PM"},
        {"Format('2009/03/31 00:05', 'hh:mm a/p')", "12:05 a"},
        {"Format('2009/03/31 14:05', 'yyyymmdd\"T\"hhnn')", "20090331T1405"},
        {"Format('2009/03/31 14:05', 'Short Date')", "2009/03/31"},
        {"Format('2009/03/31 14:05', 'General Date')", "2009/03/31 14:05"},
        {"Format('', 'yyyy')", ""},
        {"Format(NULL, '0')", "<null>"},
        {"Format(1234.5, '#,##0.00')", "1,234.50"},
        {"Format(1234567, '#,##0')", "1,234,567"},
        {"Format(0.5, '0%')", "50%"},
        {"Format(-3.14159, '0.0')", "-3.1"},
        {"Format(7, '000')", "007"},
        {"Format(2.5, '#.##')", "2.5"},
        {"Format(0.25, '#.00')", ".25"},
        {"Format(-5, '0;(0)')", "(5)"},
        {"Format('12.5', 'Fixed')", "12.50"},
        {"Format(3, '\"No. \"0')", "No. 3"},
        {"Format(1, 'Yes/No')", "Yes"},
        {"Format(0, 'True/False')", "False"},
        {"Format(12.5)", "12.5"},
        // Texts: characters, not bytes; Latin-1 letters change case too.
        {"UCase('café')", "CAFÉ"},
        {"LCase('ÀB')", "àb"},
        {"UCase(NULL)", "<null>"},
        {"AccessLeft('Grüße', 3)", "Grü"},
        {"AccessRight('Grüße', 2)", "ße"},
        {"AccessRight('abc', 0)", ""},
        {"AccessRight('abc', 5)", "abc"},
        {"AccessLeft(NULL, 2)", "<null>"},
        {"AccessLeft('abc', -1)", "<error>"},
        {"InStr('Hello World', 'world')", "7"},
        {"InStr(8, 'Hello World Wide', 'w')", "13"},
        {"InStr('abc', 'z')", "0"},
        {"InStr('Grüße x', 'X')", "7"},
        {"InStr(4, 'abc', '')", "4"},
        {"InStr(NULL, 'a')", "<null>"},
        {"InStr(0, 'abc', 'a')", "<error>"},
        {"Space(3) || '|'", "   |"},
        {"Str(5)", " 5"},
        {"Str(-5)", "-5"},
        {"CStr(2.0)", "2"},
        {"CStr(1.25)", "1.25"},
        {"CStr(NULL)", "<error>"},
        // Whole numbers: halves to the even neighbour; Int down, Fix towards 0.
        {"CLng(2.5)", "2"},
        {"CLng(3.5)", "4"},
        {"CLng(' 42 ')", "42"},
        {"CInt('40000')", "<error>"},
        {"CLng('x')", "<error>"},
        {"CLng(NULL)", "<error>"},
        {"CDbl('1.5')", "1.5"},
        {"Int(-2.5)", "-3"},
        {"Fix(-2.5)", "-2"},
        {"Int(2.7)", "2"},
        {"Int(NULL)", "<null>"},
    };
    // EXPECT lets the remaining rows run after a failure, and the expression in the message tells
    // which row it was.
    for (const Call& call : calls)
        EXPECT_EQ(Eval(call.expression), call.result) << call.expression;
}

// Uses local time, as the clock functions do. localtime_r fills the caller's own tm rather than a
// shared one, and 40 characters are ample for the formats used here, whose longest result is 16.
std::string LocalStamp(std::time_t time, const char* format) {
    std::tm tm{};
    localtime_r(&time, &tm);
    char text[40];
    std::strftime(text, sizeof(text), format, &tm);
    return text;
}

// Now, Date and Time read the clock; they are written in the stored form so that they compare
// with stored dates and can be stored as they are.
TEST_F(AccessFunctionsTest, ClockFunctionsUseTheStoredForm) {
    // The clock is read before and after the queries because a minute or a day may end between
    // them: started at 10:29:59, Now() may rightly say 10:30. Either stamp is accepted.
    std::time_t before = std::time(nullptr);
    std::string now = Eval("Now()"), today = Eval("Date()"), time = Eval("Time()");
    std::time_t after = std::time(nullptr);

    EXPECT_TRUE(now == LocalStamp(before, "%Y/%m/%d %H:%M") || now == LocalStamp(after, "%Y/%m/%d %H:%M"))
        << now;
    // Date() carries the time 00:00, so it compares with stored dates as the start of the day.
    EXPECT_TRUE(today == LocalStamp(before, "%Y/%m/%d 00:00") || today == LocalStamp(after, "%Y/%m/%d 00:00"))
        << today;
    // Eight characters is the length of a time with seconds, such as 14:05:30.
    EXPECT_EQ(time.size(), 8u) << time;
    // SQLite compares these as plain text. That gives the order in time only because the largest
    // unit comes first and each field has a fixed width.
    EXPECT_EQ(Eval("'2000/01/01 00:00' < Now() AND '2999/01/01 00:00' > Now()"), "1");
    EXPECT_EQ(Eval("Date() <= Now()"), "1");
    // DateDiff counts midnights crossed, so the hours since the start of today still make 0 days.
    EXPECT_EQ(Eval("DateDiff('d', Date(), Now())"), "0");
}

// Sites worked on at once, a thread each, open their connections at the same moments: every
// connection loads the module for itself.
TEST(AccessFunctionsThreads, ConnectionsOnSeveralThreadsLoadTheFunctionsAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kConnections = 25;
    // Holds each thread until all four have arrived, in every round, so that the connections are
    // opened as nearly together as possible.
    std::barrier together(kThreads);
    std::atomic<int> working{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // No thread may leave this loop early: the others would wait at the barrier for ever.
            // A failed load is therefore just not counted.
            for (int i = 0; i < kConnections; ++i) {
                together.arrive_and_wait();
                // Opened and closed within the round, so each pass loads the functions anew.
                vqtest::SqliteWithAccess db;
                if (db.Loaded() && db.FirstValue("SELECT Val('12abc')") == "12")
                    ++working;
            }
        });
    // Joining comes before the count is read and before the barrier and counter, which the threads
    // use by reference, go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads with 25 connections each must give 100; a lower count means that some connection
    // failed to load or to answer.
    EXPECT_EQ(working, kThreads * kConnections);
}

} // namespace
