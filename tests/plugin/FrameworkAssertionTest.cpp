#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// The sanitizer build logs the framework's assertions; the test runner must turn each one into a
// failure of the test that tripped it, or misuse of the framework would pass unseen.
TEST (FrameworkAssertions, FailTheTestThatTripsThem)
{
#if JUCE_LOG_ASSERTIONS
    EXPECT_NONFATAL_FAILURE (jassertfalse, "JUCE Assertion failure");
#else
    GTEST_SKIP() << "this build compiles the framework's assertions out";
#endif
}
