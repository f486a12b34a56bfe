#include "AudioRig.h"
#include "HostedParameters.h"
#include "PluginLoader.h"

#include <gtest/gtest.h>

namespace
{
    class Parameters : public ::testing::TestWithParam<PluginFormat>
    {
    protected:
        void SetUp() override
        {
            plugin = PluginLoader::load (GetParam(), 48000, AudioRig::maxBlockSize);
            ASSERT_NE (plugin, nullptr);
            parameters = std::make_unique<HostedParameters> (*plugin);
            for (int i = 0; i < parameters->size(); ++i)
                ASSERT_NE (&(*parameters)[i], nullptr) << parameters->own (i).paramID;
            plugin->prepareToPlay (48000, AudioRig::maxBlockSize);
        }

        AudioRig::Result renderBlock() { return AudioRig::render (*plugin, AudioRig::noise (512, 9), AudioRig::fixedSize (512)); }

        std::unique_ptr<juce::AudioProcessor> plugin;
        std::unique_ptr<HostedParameters> parameters;
    };
}

// Every parameter at both ends and at random values: the value sticks, its text reads back to
// the same text, and the audio stays clean.
TEST_P (Parameters, EndsAndRandomValuesHoldAndTheirTextsRoundTrip)
{
    juce::Random random (11);
    std::vector<float> values { 0.0f, 1.0f };
    for (int i = 0; i < 8; ++i)
        values.push_back (random.nextFloat());

    for (const float v : values)
    {
        for (int i = 0; i < parameters->size(); ++i)
        {
            auto& p = (*parameters)[i];
            SCOPED_TRACE (parameters->own (i).paramID + " at " + juce::String (v));
            p.setValueNotifyingHost (v);
            EXPECT_NEAR (p.getValue(), v, parameters->tolerance (i));

            const auto text = p.getText (p.getValue(), 64);
            // The framework's LV2 hosting writes a whole-number port's text by cutting off what
            // follows the point (a value that came back from normalising as 104.99998 reads
            // "104"): there the text's value is held to the parameter's step instead.
            if (GetParam() == PluginFormat::lv2)
                EXPECT_NEAR (p.getValueForText (text), p.getValue(), parameters->tolerance (i) * 2.0f);
            else
                EXPECT_EQ (p.getText (p.getValueForText (text), 64), text);
        }
        const auto result = renderBlock();
        EXPECT_EQ (result.badSamples, 0);
    }
}

// A stored state restores every parameter, within its step, after everything was moved.
TEST_P (Parameters, StateRestoresEveryParameterAfterRandomising)
{
    juce::Random random (12);
    parameters->randomise (random, true);
    renderBlock();

    std::vector<float> saved;
    for (int i = 0; i < parameters->size(); ++i)
        saved.push_back ((*parameters)[i].getValue());
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    parameters->randomise (random, true);
    renderBlock();
    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    renderBlock();

    for (int i = 0; i < parameters->size(); ++i)
        EXPECT_NEAR ((*parameters)[i].getValue(), saved[static_cast<size_t> (i)], parameters->tolerance (i)) << parameters->own (i).paramID;
}

// Automation arriving between blocks of random sizes keeps the audio clean. In the processor
// itself the only callbacks that may touch the heap, a lock or a file are those in which the
// phase mode switched: the framework passes the new latency on to its listeners from there.
// (Through a host, the wrappers' own parameter and latency handling makes calls of its own.)
TEST_P (Parameters, AutomationBetweenBlocksStaysCleanExceptForTheLatencyNotification)
{
    juce::Random random (13);
    auto& phase = (*parameters)[parameters->indexOf ("phase")];
    std::vector<int> switchedAt;
    bool minimum = false;

    const auto input = AudioRig::noise (48000 * 2, 14);
    const auto result = AudioRig::render (*plugin, input, AudioRig::randomSizes (15), [&] (int done) {
        for (int n = random.nextInt (4); --n >= 0;)
        {
            const int index = random.nextInt (parameters->size());
            if (&(*parameters)[index] != &phase)
                (*parameters)[index].setValueNotifyingHost (random.nextFloat());
        }
        if (random.nextInt (8) == 0)
        {
            minimum = ! minimum;
            phase.setValueNotifyingHost (minimum ? 1.0f : 0.0f);
            switchedAt.push_back (done);
        }
    });

    EXPECT_EQ (result.badSamples, 0);
    ASSERT_GE (switchedAt.size(), 2u);

    if (GetParam() != PluginFormat::direct)
        return;
    int switchBlocksWithCalls = 0;
    for (const auto& block : result.blocks)
    {
        const bool switched = std::find (switchedAt.begin(), switchedAt.end(), block.start) != switchedAt.end();
        if (switched)
            switchBlocksWithCalls += block.realtimeViolations() > 0 ? 1 : 0;
        else
            EXPECT_EQ (block.realtimeViolations(), 0)
                << "block at " << block.start << ": " << block.allocations << " heap, " << block.locks << " lock, "
                << block.fileCalls << " file calls";
    }
    RecordProperty ("phaseSwitches", static_cast<int> (switchedAt.size()));
    RecordProperty ("switchBlocksWithCalls", switchBlocksWithCalls);
}

INSTANTIATE_TEST_SUITE_P (Formats, Parameters, ::testing::ValuesIn (PluginLoader::all()),
                          [] (const auto& format) { return std::string (PluginLoader::name (format.param)); });
