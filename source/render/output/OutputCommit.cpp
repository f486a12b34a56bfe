/*
 * Closes the writer, then either refuses the output on the evidence of its level tally or has the
 * SafeFileWriter commit it, and returns the outcome with the file's format.
 */
#include "OutputCommit.h"

#include "render/report/RenderSummary.h"

OutputCommit::Written OutputCommit::complete (const OfflineRenderer::Result& result, std::unique_ptr<juce::AudioFormatWriter> writer,
                                              SafeFileWriter& target, const juce::File& output)
{
    Written written;
    // Bits and format are read first, because the writer no longer exists after the reset.
    written.bits = writer->getBitsPerSample();
    written.format = writer->getFormatName();
    writer.reset(); // completes the file's header before it is moved into place

    if (auto reason = refusal (result.output, result.sampleRate); reason.isNotEmpty())
        written.error = reason + "; " + output.getFullPathName().quoted() + " was not written";
    else
        written.error = target.commit();
    return written;
}

juce::String OutputCommit::refusal (const LevelTally& output, double sampleRate)
{
    if (output.nonFiniteSamples == 0)
        return {};
    // Frame 96000 at 48000 Hz lies at 2 seconds; a rate that is not positive gives 0 rather than a
    // division by zero.
    const auto firstAt = sampleRate > 0.0 ? static_cast<double> (output.firstNonFiniteFrame) / sampleRate : 0.0;
    return "the output holds " + juce::String (output.nonFiniteSamples) + " samples that are not finite (NaN or infinity), the first at "
           + RenderSummary::duration (firstAt);
}
