#include "TestProcessor.h"
#include "display/StereoDisplay.h"
#include "plugin/StereoProcessor.h"
#include "render/report/WindowSnapshot.h"

#include <gtest/gtest.h>

namespace
{
    float scopeRingPeak (const StereoProcessor& processor)
    {
        float peak = 0.0f;
        for (size_t i = 0; i < processor.scopeL.size(); ++i)
            peak = std::max ({ peak, std::abs (processor.scopeL[i].load()), std::abs (processor.scopeR[i].load()) });
        return peak;
    }

    StereoDisplay* findDisplay (juce::Component& component)
    {
        if (auto* display = dynamic_cast<StereoDisplay*> (&component))
            return display;
        for (auto* child : component.getChildren())
            if (auto* display = findDisplay (*child))
                return display;
        return nullptr;
    }
}

// On screen the vectorscope scales itself to the signal over a second or so; a snapshot must show
// it that way, not one step away from where it starts.
TEST (WindowSnapshot, SettlesTheScopeScaleToTheSignal)
{
    // Loud noise: the scope's auto-scale has far to travel from its starting level.
    TestProcessor loud (48000.0);
    auto left = Signals::noise (24000, 21, 0.9f), right = Signals::noise (24000, 22, 0.9f);
    loud.run (left, right);
    auto& processor = loud.processor;
    const auto target = scopeRingPeak (processor);
    ASSERT_GT (target, 0.6f);

    const auto scaleAfter = [&processor] (int frames) {
        WindowSnapshot snapshot (processor);
        const auto picture = snapshot.settle (frames);
        EXPECT_EQ (picture.getBounds(), snapshot.window()->getLocalBounds());
        auto* display = findDisplay (*snapshot.window());
        return display != nullptr ? display->scopeLevel() : 0.0f;
    };

    EXPECT_NEAR (scaleAfter (WindowSnapshot::settleFrames), target, 0.02f * target);
    EXPECT_GT (std::abs (scaleAfter (1) - target), 0.3f * target) << "a single frame should be far from settled";
}
