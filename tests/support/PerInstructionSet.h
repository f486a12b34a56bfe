#pragma once

#include "dsp/InstructionSet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// A test run once for each instruction set, with the objects it makes limited to that set:
// every copy of the code the CPU can run is compared with the others on every run. A set this
// CPU lacks is skipped, and the skip says which.
class PerInstructionSet : public ::testing::TestWithParam<InstructionSet>
{
protected:
    void SetUp() override
    {
        if (! InstructionSets::runs (GetParam()))
            GTEST_SKIP() << "this CPU has no " << InstructionSets::name (GetParam()) << ": its copies of the code are not run here";
        limit.emplace (GetParam());
    }

    void TearDown() override { limit.reset(); }

    InstructionSet set() const { return GetParam(); }

private:
    std::optional<InstructionSets::Limit> limit;
};

#define DAREDO_PER_INSTRUCTION_SET(suite)                                                                              \
    INSTANTIATE_TEST_SUITE_P (InstructionSets, suite,                                                                  \
                              ::testing::Values (InstructionSet::baseline, InstructionSet::avx, InstructionSet::avx2), \
                              [] (const ::testing::TestParamInfo<InstructionSet>& test) { return std::string (InstructionSets::name (test.param)); })
