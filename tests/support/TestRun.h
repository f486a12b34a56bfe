#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

// What every test program of the project does around its tests.
namespace TestRun
{
    // The framework finds the user's application-data folder through HOME: pointed at a private
    // folder, no test ever reads or writes a real user's files.
    inline std::filesystem::path isolateHome()
    {
        char pattern[] = "/tmp/daredo-test-home-XXXXXX";
        const char* folder = mkdtemp (pattern);
        if (folder == nullptr)
            std::abort();
        setenv ("HOME", folder, 1);
        return folder;
    }

    // The result of RUN_ALL_TESTS(), except that a run in which no test ran fails: a filter that
    // matches nothing, or a program built without its tests, checks nothing and must not pass.
    inline int result (int ranAllTests)
    {
        const auto* tests = ::testing::UnitTest::GetInstance();
        if (ranAllTests == 0 && ! GTEST_FLAG_GET (list_tests) && tests->test_to_run_count() == 0)
        {
            std::cerr << "No test ran: the filter \"" << GTEST_FLAG_GET (filter) << "\" matches none of this program's "
                      << tests->total_test_count() << " tests." << std::endl;
            return 1;
        }
        return ranAllTests;
    }

    inline void removeHome (const std::filesystem::path& home)
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }
}
