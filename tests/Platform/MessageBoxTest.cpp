/*
 * Checks how message boxes are answered without a user: the default button follows from the style
 * bits, and an installed handler can answer instead. The handler is shared by the whole process,
 * so a test that sets one must put the previous one back.
 */
#include "Platform/Win/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, DefaultAnswerIsTheDefaultButtonOfTheStyle) {
    struct Row {
        UINT type;
        int answer;
    };
    // Icon bits share the same number and must not change the answer.
    const Row rows[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON3, IDNO}, // a third button that the box lacks falls to the last one
    };
    for (const Row& row : rows)
        EXPECT_EQ(DefaultMessageBoxAnswer(row.type), row.answer) << "type 0x" << std::hex << row.type;
}

TEST(MessageBox, InstalledHandlerAnswersAndTheDefaultComesBack) {
    int calls = 0;
    auto previous = SetMessageBoxHandler([&](HWND, const char* text, const char* caption, UINT) {
        ++calls;
        EXPECT_STREQ(text, "Delete it?");
        EXPECT_STREQ(caption, "Orders");
        return IDNO;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Delete it?", "Orders", MB_YESNO), IDNO);
    // The handler refers to the local counter, so it must be gone before the test returns.
    SetMessageBoxHandler(previous);
    testing::internal::CaptureStderr();
    // Now the built-in answer applies: the text goes to stderr and the default button of MB_YESNO
    // is IDYES. The count stays at 1.
    EXPECT_EQ(MessageBoxA(nullptr, "Delete it?", "Orders", MB_YESNO), IDYES);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Orders: Delete it?\n");
    EXPECT_EQ(calls, 1);
}
