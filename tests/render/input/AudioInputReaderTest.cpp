#include "RenderTestSignals.h"
#include "render/input/AudioInputReader.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;

    juce::AudioBuffer<float> noise (int channels, int frames, juce::int64 seed) { return RenderTestSignals::noise (channels, frames, seed, 0.4f); }

    juce::MemoryBlock encode (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, int bits)
    {
        juce::MemoryBlock bytes;
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, rate, static_cast<unsigned int> (audio.getNumChannels()),
                                                                                 bits, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        writer.reset(); // completes the header and hands the bytes over
        return bytes;
    }

    // What the framework's own reader makes of intact bytes, read at once.
    juce::AudioBuffer<float> frameworkReading (juce::AudioFormat& format, const juce::MemoryBlock& bytes)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    // Everything the reader yields, `blockSize` frames at a time.
    juce::AudioBuffer<float> readAll (AudioInputReader& reader, int blockSize)
    {
        juce::AudioBuffer<float> audio (std::max (1, reader.getNumChannels()), 0);
        juce::AudioBuffer<float> block (AudioInputReader::maxChannels, blockSize);
        while (const auto got = reader.read (block, 0, blockSize))
        {
            const auto start = audio.getNumSamples();
            audio.setSize (audio.getNumChannels(), start + got, true);
            for (int c = 0; c < audio.getNumChannels(); ++c)
                audio.copyFrom (c, 0 + start, block, c, 0, got);
        }
        return audio;
    }

    // Whether `part` is exactly the start of `whole`, sample for sample.
    bool isStartOf (const juce::AudioBuffer<float>& part, const juce::AudioBuffer<float>& whole)
    {
        if (part.getNumSamples() == 0)
            return true;
        if (part.getNumChannels() != whole.getNumChannels() || part.getNumSamples() > whole.getNumSamples())
            return false;
        for (int c = 0; c < part.getNumChannels(); ++c)
            for (int i = 0; i < part.getNumSamples(); ++i)
                if (part.getSample (c, i) != whole.getSample (c, i))
                    return false;
        return true;
    }

    // STREAMINFO's 36-bit count of frames, right after "fLaC" and the block's header.
    void setFlacLength (juce::MemoryBlock& bytes, juce::uint64 frames)
    {
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        juce::uint64 field = 0;
        for (int i = 18; i < 26; ++i)
            field = (field << 8) | data[i];
        field = (field & ~((juce::uint64 (1) << 36) - 1)) | frames;
        for (int i = 25; i >= 18; --i, field >>= 8)
            data[i] = static_cast<juce::uint8> (field & 0xff);
    }
}

// The reader hands out exactly what the framework's own readers decode from intact files, in any
// block size; for FLAC that is our own decoding against the framework's.
TEST (AudioInputReader, ReadsIntactFilesAsTheFrameworkDoes)
{
    struct Case
    {
        std::function<juce::AudioFormat*()> format;
        int channels, bits;
    };
    const Case cases[] = {
        { [] { return new juce::WavAudioFormat(); }, 1, 16 },
        { [] { return new juce::WavAudioFormat(); }, 2, 24 },
        { [] { return new juce::WavAudioFormat(); }, 2, 32 },
        { [] { return new juce::AiffAudioFormat(); }, 1, 16 },
        { [] { return new juce::AiffAudioFormat(); }, 2, 24 },
        { [] { return new juce::FlacAudioFormat(); }, 1, 16 },
        { [] { return new juce::FlacAudioFormat(); }, 2, 16 },
        { [] { return new juce::FlacAudioFormat(); }, 2, 24 },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<juce::AudioFormat> format (c.format());
        SCOPED_TRACE (format->getFormatName() + " " + juce::String (c.channels) + " ch " + juce::String (c.bits) + " bit");
        const auto bytes = encode (*format, noise (c.channels, 10007, c.bits + c.channels), c.bits);
        const auto expected = frameworkReading (*format, bytes);
        ASSERT_EQ (expected.getNumSamples(), 10007);

        AudioInputReader reader (bytes.getData(), bytes.getSize(), "in");
        ASSERT_TRUE (reader.refusal().isEmpty()) << reader.refusal();
        EXPECT_EQ (reader.getNumChannels(), c.channels);
        EXPECT_EQ (reader.getSampleRate(), rate);
        EXPECT_EQ (reader.getLengthInFrames(), 10007);
        EXPECT_EQ (reader.usesFloatingPointData(), c.bits == 32);

        const auto read = readAll (reader, 1000);
        EXPECT_TRUE (reader.refusal().isEmpty()) << reader.refusal();
        EXPECT_EQ (read.getNumSamples(), 10007);
        EXPECT_TRUE (isStartOf (read, expected));
    }
}

TEST (AudioInputReader, CountsAFlacFileWhoseHeaderLeavesTheLengthOut)
{
    juce::FlacAudioFormat flac;
    auto bytes = encode (flac, noise (2, 9000, 1), 16);
    const auto expected = frameworkReading (flac, bytes);
    setFlacLength (bytes, 0);

    AudioInputReader reader (bytes.getData(), bytes.getSize(), "in");
    ASSERT_TRUE (reader.refusal().isEmpty()) << reader.refusal();
    EXPECT_EQ (reader.getLengthInFrames(), 9000);
    const auto read = readAll (reader, 512);
    EXPECT_EQ (read.getNumSamples(), 9000);
    EXPECT_TRUE (isStartOf (read, expected));
}

// Each kind of damage ends in a refusal that says what and where, after no more than the intact
// audio before it.
TEST (AudioInputReader, RefusesDamagedFilesWithTheReasonAndThePlace)
{
    juce::FlacAudioFormat flac;
    const auto intact = encode (flac, noise (2, 48000, 2), 16);
    const auto original = frameworkReading (flac, intact);
    const auto half = intact.getSize() / 2;
    juce::AiffAudioFormat aiff;
    const auto intactAiff = encode (aiff, noise (2, 4800, 3), 16);
    juce::WavAudioFormat wav;
    const auto intactWav = encode (wav, noise (1, 4800, 5), 16);

    struct Case
    {
        const char* what;
        const juce::MemoryBlock& source;
        std::function<void (juce::MemoryBlock&)> damage;
        const char* message;
    };
    const Case cases[] = {
        { "a length field raised", intact, [] (auto& b) { setFlacLength (b, 3500000000); },
          "\"in\" is cut short: its header declares 72916.667 s (3500000000 frames) but the file holds only 1.000 s (48000 frames)" },
        { "cut in the middle", intact, [half] (auto& b) { b.setSize (half); }, "\"in\" is cut short: its header declares 1.000 s (48000 frames) but the file holds only 0.427 s (20480 frames)" },
        { "a flipped bit", intact, [half] (auto& b) { static_cast<char*> (b.getData())[half] ^= 4; }, "\"in\" is damaged at 0.427 s: a frame's audio does not match its checksum" },
        { "a stream of three channels", intact, [] (auto& b) { auto& field = static_cast<juce::uint8*> (b.getData())[20]; field = static_cast<juce::uint8> ((field & ~0x0e) | 2 << 1); }, "\"in\" has 3 channels; only mono and stereo files can be processed" },
        { "no stream information", intact, [] (auto& b) { b.removeSection (4, 38); }, "\"in\" is damaged: its stream information is missing" },
        { "an AIFF of 24000-bit samples", intactAiff, [] (auto& b) { static_cast<juce::uint8*> (b.getData())[26] = 0x5d, static_cast<juce::uint8*> (b.getData())[27] = 0xc0; },
          "\"in\" holds 24000-bit samples, which cannot be read" },
        { "an AIFF without its sample data chunk", intactAiff, [] (auto& b) {
             auto* data = static_cast<char*> (b.getData());
             std::memcpy (std::search (data, data + b.getSize(), "SSND", "SSND" + 4), "SSN_", 4);
         },
          "\"in\" is damaged: its sample data is missing" },
        { "a WAV metadata chunk of 4 GB", intactWav, [] (auto& b) {
             const char chunk[16] = { 'i', 'n', 's', 't', '\xf0', '\xff', '\xff', '\xff' };
             b.append (chunk, sizeof (chunk));
             static_cast<juce::uint32*> (b.getData())[1] += 16; // the RIFF size, so that the chunk is read
         },
          "\"in\" is damaged: its \"inst\" chunk runs past the end of the file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bytes = c.source;
        c.damage (bytes);
        AudioInputReader reader (bytes.getData(), bytes.getSize(), "in");
        const auto read = readAll (reader, 1000);
        EXPECT_EQ (reader.refusal(), juce::String ("input ") + c.message);
        if (&c.source == &intact)
        {
            EXPECT_TRUE (isStartOf (read, original));
        }
    }
}

// An AIFF category chunk (Apple Loops' tags) is no concern of the renderer's: the file reads as
// the same file without it. The framework's reader scans such a chunk for tags at steps of 50
// bytes and reads a tag's letters wherever a step lands; this one's 51 bytes of tags put a
// capital letter in the last, where its reader would read the next letter past the chunk's end
// (the sanitizer run tells).
TEST (AudioInputReader, ReadsAnAiffWhoseCategoryTagsRunPastTheirChunk)
{
    juce::AiffAudioFormat aiff;
    const auto intact = encode (aiff, noise (2, 4800, 7), 16);
    const auto original = frameworkReading (aiff, intact);

    auto bytes = intact;
    auto* data = static_cast<const char*> (bytes.getData());
    const auto soundAt = static_cast<size_t> (std::search (data, data + bytes.getSize(), "SSND", "SSND" + 4) - data);
    constexpr int tags = 51;
    juce::MemoryOutputStream chunk;
    chunk.write ("cate", 4);
    chunk.writeIntBigEndian (4 + tags);
    chunk.writeIntBigEndian (0); // what the reader skips before the tags
    for (int i = 0; i < tags; ++i)
        chunk.writeByte (i == tags - 1 ? 'A' : 0);
    chunk.writeByte (0); // the pad after an odd length
    bytes.insert (chunk.getData(), chunk.getDataSize(), soundAt);
    auto* formSize = static_cast<juce::uint8*> (bytes.getData()) + 4;
    const auto size = static_cast<juce::uint32> (bytes.getSize() - 8);
    for (int i = 0; i < 4; ++i)
        formSize[i] = static_cast<juce::uint8> (size >> (24 - 8 * i));

    AudioInputReader reader (bytes.getData(), bytes.getSize(), "in");
    EXPECT_TRUE (reader.refusal().isEmpty()) << reader.refusal();
    const auto read = readAll (reader, 1000);
    EXPECT_EQ (read.getNumSamples(), original.getNumSamples());
    EXPECT_TRUE (isStartOf (read, original));
}

// Several files read at once, one reader per thread (as batch runs will), each give what they
// give alone: no reader shares a buffer or decoder state with another.
TEST (AudioInputReader, ReadersOnSeveralThreadsKeepToTheirOwnFiles)
{
    juce::FlacAudioFormat flac;
    juce::WavAudioFormat wav;
    std::vector<juce::MemoryBlock> files;
    std::vector<juce::AudioBuffer<float>> expected;
    for (int i = 0; i < 4; ++i)
    {
        files.push_back (encode (i % 2 == 0 ? static_cast<juce::AudioFormat&> (flac) : wav, noise (2, 30000 + 1000 * i, 10 + i), 24));
        expected.push_back (frameworkReading (i % 2 == 0 ? static_cast<juce::AudioFormat&> (flac) : wav, files.back()));
    }

    std::vector<std::future<bool>> readings;
    for (size_t i = 0; i < files.size(); ++i)
        readings.push_back (std::async (std::launch::async, [&, i] {
            bool same = true;
            for (int round = 0; round < 10; ++round)
            {
                AudioInputReader reader (files[i].getData(), files[i].getSize(), "in");
                const auto read = readAll (reader, 300 + static_cast<int> (i));
                same = same && reader.refusal().isEmpty() && read.getNumSamples() == expected[i].getNumSamples() && isStartOf (read, expected[i]);
            }
            return same;
        }));
    for (auto& reading : readings)
        EXPECT_TRUE (reading.get());
}

// Whatever random damage does to a FLAC file, reading ends, never yields more than the file held,
// and a reading that is not refused is the original audio or the start of it.
TEST (AudioInputReader, RandomDamageNeverYieldsAudioTheFileDidNotHold)
{
    juce::FlacAudioFormat flac;
    const auto intact = encode (flac, noise (2, 20000, 4), 16);
    const auto original = frameworkReading (flac, intact);
    juce::Random random (24);

    int refused = 0;
    for (int round = 0; round < 300; ++round)
    {
        auto bytes = intact;
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        for (int n = random.nextInt ({ 1, 9 }); --n >= 0;)
            data[random.nextInt (static_cast<int> (bytes.getSize()))] = static_cast<juce::uint8> (random.nextInt (256));
        if (random.nextBool())
            bytes.setSize (static_cast<size_t> (random.nextInt (static_cast<int> (bytes.getSize()))));

        AudioInputReader reader (bytes.getData(), bytes.getSize(), "in");
        const auto read = readAll (reader, 777);
        SCOPED_TRACE ("round " + juce::String (round) + ": " + reader.refusal());
        EXPECT_LE (read.getNumSamples(), original.getNumSamples());
        EXPECT_EQ (read.getNumSamples(), reader.getPosition());
        if (reader.refusal().isNotEmpty())
            ++refused;
        else
            EXPECT_TRUE (read.getNumSamples() == reader.getLengthInFrames() && isStartOf (read, original));
    }
    EXPECT_GT (refused, 250) << "nearly every damage is one the checksums see";
}
