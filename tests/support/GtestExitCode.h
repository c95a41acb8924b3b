#pragma once

#include <gtest/gtest.h>

namespace mivo::test {

// The exit status of a test program whose cases passed, some of them by
// skipping themselves (no jackd, no demo show in this build): ctest shows the
// program as skipped (SKIP_RETURN_CODE) rather than passed. A failed case
// fails the program all the same.
constexpr int kSkippedExitCode = 77;

inline int GtestExitCode(int runAllTestsResult)
{
    if (runAllTestsResult == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) {
        return kSkippedExitCode;
    }
    return runAllTestsResult;
}

} // namespace mivo::test
