#include "RenderFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Damaged files kept from the trials that showed each fault, through the whole renderer. Each
// one ends in a render or a refusal (their test's time limit stands for "within seconds"), and
// a render is never longer than the audio the file really holds, plus the latency when it is
// kept. Before the reading was mended the FLAC files rendered with made-up audio (frames left
// silent, missing ones filled with silence, hours of it for a damaged length field) and the AIFF
// made its reader wait for ever.
namespace
{
    using CorruptInput = RenderFixture;

    constexpr int latencyAt44And48k = 6144;

    juce::int64 framesIn (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        return reader == nullptr ? -1 : reader->lengthInSamples;
    }
}

TEST_F (CorruptInput, EndsInARefusalOrARenderOfWhatTheFileHolds)
{
    struct Case
    {
        const char* name;
        const char* refusal; // null for a file that renders
        juce::int64 framesHeld;
    };
    const Case cases[] = {
        { "flac-cut-mid-frame.flac", "is cut short: its header declares 0.100 s (4800 frames) but the file holds only 0.048 s (2304 frames)", 2304 },
        { "flac-bits-flipped.flac", "is damaged at 0.024 s: a frame's audio does not match its checksum", 1152 },
        { "flac-bytes-overwritten.flac", "is cut short: its header declares 0.100 s (4800 frames) but the file holds only 0.072 s (3456 frames)", 3456 },
        { "flac-declares-hours.flac", "is cut short: its header declares 13695.787 s (603984186 frames) but the file holds only 0.100 s (4410 frames)", 4410 },
        { "flac-sample-size-damaged.flac", "is damaged at 0.000 s: a frame's format differs from the stream's", 0 },
        { "flac-checksum-field-damaged.flac", nullptr, 4410 },
        { "aiff-sample-size-damaged.aif", "holds 24000-bit samples, which cannot be read", 0 },
    };

    const auto fixtures = juce::File (DAREDO_CORRUPT_INPUTS);
    for (const auto& c : cases)
    {
        ASSERT_TRUE (fixtures.getChildFile (c.name).copyFileTo (file (c.name)));
        for (const bool keepLatency : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (keepLatency ? " --keep-latency" : ""));
            juce::StringArray args { c.name, "out.wav", "--quiet" };
            if (keepLatency)
                args.add ("--keep-latency");

            const auto code = render (args);
            if (c.refusal != nullptr)
            {
                EXPECT_EQ (code, RenderCommand::failed);
                EXPECT_NE (err.find (c.refusal), std::string::npos) << err;
                EXPECT_FALSE (file ("out.wav").exists());
            }
            else
            {
                EXPECT_EQ (code, RenderCommand::success) << err;
                EXPECT_EQ (framesIn (file ("out.wav")), c.framesHeld + (keepLatency ? latencyAt44And48k : 0));
            }
            file ("out.wav").deleteFile();
        }
    }
}
