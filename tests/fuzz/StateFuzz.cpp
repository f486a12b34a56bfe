#include "FuzzEnvironment.h"
#include "plugin/StereoProcessor.h"

#include <cstdint>
#include <cstdlib>

// Any bytes as a stored state: nothing crashes, and whatever state results writes and reads
// back to exactly the same parameter values.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::ensure();
    static auto* processor = new StereoProcessor();

    processor->setStateInformation (data, static_cast<int> (size));

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    std::vector<float> before;
    for (auto* p : processor->getParameters())
        before.push_back (p->getValue());

    processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    size_t i = 0;
    for (auto* p : processor->getParameters())
        if (p->getValue() != before[i++])
            std::abort();

    FuzzEnvironment::drainMessages();
    return 0;
}
