// The main of every Wine test program: a run with a skipped case ends with
// ctest's skip code (77), so that a skip is never counted as a pass, and a
// run whose filter matches no case fails, so that a renamed case cannot
// quietly empty a kind.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int nResult = RUN_ALL_TESTS();
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    if (unit.test_to_run_count() == 0) {
        printf("no case matches the filter \"%s\": nothing was tested\n",
               ::testing::GTEST_FLAG(filter).c_str());
        return 1;
    }
    if (nResult == 0 && unit.skipped_test_count() > 0) {
        printf("%d of %d cases skipped: the run counts as skipped\n", unit.skipped_test_count(),
               unit.test_to_run_count());
        return 77;
    }
    return nResult;
}
