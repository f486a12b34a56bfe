#include "RenderFixture.h"
#include "render/input/AudioFiles.h"
#include "render/output/OutputCommit.h"

#include <cmath>
#include <limits>

namespace
{
    using OutputCommitTest = RenderFixture;

    // A render's output as far as it was written: a few blocks in the temporary file.
    std::unique_ptr<juce::AudioFormatWriter> writerFor (SafeFileWriter& target, const juce::File& output)
    {
        juce::String error;
        auto writer = AudioFiles().createOutput (output, std::make_unique<juce::FileOutputStream> (target.temporaryFile()), 48000.0, true, error);
        juce::AudioBuffer<float> block (2, 480);
        block.clear();
        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        return writer;
    }
}

// The chain never makes a sample that is not finite, so the refusal of one is held here, where
// the rendered levels decide whether the file is written: an output with a NaN or an infinity
// anywhere is refused with where the first one lies, and leaves nothing behind; a clean one is
// moved into place. A refused file is its job's error, which makes the exit status 1.
TEST_F (OutputCommitTest, RefusesAnOutputThatIsNotFiniteAndLeavesNothing)
{
    OfflineRenderer::Result result;
    result.sampleRate = 48000.0;
    juce::AudioBuffer<float> rendered (2, 4800);
    rendered.clear();
    rendered.setSample (1, 3024, std::numeric_limits<float>::quiet_NaN());
    rendered.setSample (0, 4000, std::numeric_limits<float>::infinity());
    result.output.add (rendered, 0, 4800, 48000); // the second second of the output

    const auto output = file ("out.wav");
    {
        SafeFileWriter target (output);
        const auto written = OutputCommit::complete (result, writerFor (target, output), target, output);
        EXPECT_EQ (written.error, "the output holds 2 samples that are not finite (NaN or infinity), the first at 0:01.063; "
                                      + output.getFullPathName().quoted() + " was not written");
    }
    EXPECT_TRUE (names().isEmpty()) << names().joinIntoString (", ");

    OfflineRenderer::Result clean;
    clean.sampleRate = 48000.0;
    {
        SafeFileWriter target (output);
        const auto written = OutputCommit::complete (clean, writerFor (target, output), target, output);
        EXPECT_EQ (written.error, "");
        EXPECT_EQ (written.bits, 32);
    }
    EXPECT_EQ (names(), juce::StringArray { "out.wav" });
    EXPECT_EQ (read (output).getNumSamples(), 480);
}
