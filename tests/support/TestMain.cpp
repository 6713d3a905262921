#include "support/ChildProcess.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    // Local times in expected output are written for UTC; a test that needs another zone sets it.
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("LC_ALL", "C", 1);
    std::setlocale(LC_ALL, "C");
    int code = 0;
    if (vqtest::RunChildIfAsked(argc, argv, code))
        return code;
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
