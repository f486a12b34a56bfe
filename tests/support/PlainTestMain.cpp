// The test main of the programs that link no JUCE: the signal processing's tests, and the LV2
// host's, which reaches the plug-in only through its bundle.
#include "TestRun.h"

int main (int argc, char** argv)
{
    const auto home = TestRun::isolateHome();
    ::testing::InitGoogleTest (&argc, argv);
    const int result = TestRun::result (RUN_ALL_TESTS());
    TestRun::removeHome (home);
    return result;
}
