// The main() of every test program. CTest runs a program once per test suite (or once per test where
// QVK_TEST_EACH is set, see cmake/TestSuites.cmake); a run in which every selected test skipped exits with
// SkippedExitCode, which CTest reports as skipped, while a run with one passing test among skipped ones
// passes and a failure always fails.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

constexpr int SkippedExitCode = 77;

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (result == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0) {
        return SkippedExitCode;
    }
    return result;
}
