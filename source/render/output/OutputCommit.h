#pragma once

#include "SafeFileWriter.h"
#include "render/OfflineRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// The last step of a render that writes a file: the decision whether what was rendered may be
// written at all, then the file completed and moved into place. An output holding samples that
// are not finite (NaN or infinity) plays as silence or a full-scale burst depending on the
// player, so it is refused and its temporary file goes with the SafeFileWriter.
class OutputCommit
{
public:
    struct Written
    {
        juce::String error; // empty when the file is in place
        int bits = 0;
        juce::String format;
    };

    // Closes `writer` either way; names `output` in any refusal.
    static Written complete (const OfflineRenderer::Result& result, std::unique_ptr<juce::AudioFormatWriter> writer,
                             SafeFileWriter& target, const juce::File& output);

    // Why an output with these levels is not written, or empty.
    static juce::String refusal (const LevelTally& output, double sampleRate);
};
