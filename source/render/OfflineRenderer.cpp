#include "OfflineRenderer.h"

OfflineRenderer::Result OfflineRenderer::render (juce::AudioProcessor* processor, AudioInputReader& input,
                                                 juce::AudioFormatWriter* writer, const Settings& settings)
{
    Result result;
    result.sampleRate = input.getSampleRate();
    result.inputFrames = input.getLengthInFrames();

    const int blockSize = settings.blockSize;
    if (processor != nullptr)
    {
        processor->setNonRealtime (true);
        processor->setPlayConfigDetails (2, 2, result.sampleRate, blockSize);
        processor->prepareToPlay (result.sampleRate, blockSize);
        result.latency = processor->getLatencySamples();
    }
    const bool hasOutput = processor != nullptr || writer != nullptr || outputTap != nullptr;

    // The processor's output is `latency` samples behind its input: feed that much silence
    // after the file so its last samples come out, and drop as much from the start.
    const auto totalFed = result.inputFrames + result.latency;
    const juce::int64 toDrop = settings.keepLatency ? 0 : result.latency;

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 fed = 0; fed < totalFed;)
    {
        if (cancelRequested != nullptr && cancelRequested->load())
        {
            result.cancelled = true;
            break;
        }

        const auto numFrames = static_cast<int> (std::min<juce::int64> (blockSize, totalFed - fed));
        block.setSize (2, numFrames, false, false, true);
        if (! readBlock (input, block, numFrames))
        {
            // The reader says why whenever it stops short; an output cut short without a word
            // would pass for a whole one.
            result.error = input.refusal().isNotEmpty() ? input.refusal() : "reading the input stopped at frame " + juce::String (input.getPosition());
            break;
        }
        const auto fromInput = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, result.inputFrames - fed));
        result.input.add (block, 0, fromInput, fed);
        if (inputTap && fromInput > 0)
            inputTap (block.getReadPointer (0), block.getReadPointer (1), fromInput);

        if (processor != nullptr)
            processor->processBlock (block, midi);

        const auto skip = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, toDrop - fed));
        const auto keep = numFrames - skip;
        if (hasOutput && keep > 0)
        {
            result.output.add (block, skip, keep, result.outputFrames);
            if (outputTap)
                outputTap (block.getReadPointer (0, skip), block.getReadPointer (1, skip), keep);
            if (writer != nullptr && ! writer->writeFromAudioSampleBuffer (block, skip, keep))
            {
                result.error = "writing the output failed (disk full?)";
                break;
            }
            result.outputFrames += keep;
        }

        fed += numFrames;
        if (onProgress)
            onProgress (static_cast<double> (fed) / static_cast<double> (totalFed));
    }

    if (processor != nullptr)
        processor->releaseResources();
    return result;
}

bool OfflineRenderer::readBlock (AudioInputReader& input, juce::AudioBuffer<float>& block, int numFrames)
{
    block.clear();
    const auto available = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, input.getLengthInFrames() - input.getPosition()));
    if (input.read (block, 0, available) != available)
        return false;

    // A mono file feeds the same signal to both channels, as a mono track does on a stereo insert.
    if (input.getNumChannels() == 1)
        block.copyFrom (1, 0, block, 0, 0, available);
    return true;
}
