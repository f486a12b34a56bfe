/*
 * Turns two channels of samples into a 32-bit float stereo WAV file and back, copying the bits of
 * each sample unchanged. Writing builds the whole file in memory through put; reading loads the
 * whole file and walks its chunks with get. A read that fails leaves left and right as they were,
 * though sampleRate may already hold the file's value.
 */
#include "FloatWav.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
    constexpr std::uint16_t ieeeFloat = 3, extensible = 0xfffe;

    // Appends the lowest byte first, as RIFF needs: 0xfffe goes out as fe, ff. The type of the
    // argument sets how many bytes are written, so it must match the width of the field.
    template <typename Integer>
    void put (std::string& bytes, Integer value)
    {
        for (size_t i = 0; i < sizeof (Integer); ++i)
            bytes += static_cast<char> ((static_cast<std::uint64_t> (value) >> (8 * i)) & 0xff);
    }

    std::uint32_t get (const std::string& bytes, size_t at, size_t size)
    {
        std::uint32_t value = 0;
        // Through unsigned char, since a signed char of 0xfe would widen to 0xfffffffe and spoil
        // the higher bytes.
        for (size_t i = 0; i < size; ++i)
            value |= static_cast<std::uint32_t> (static_cast<unsigned char> (bytes[at + i])) << (8 * i);
        return value;
    }
}

bool FloatWav::write (const std::string& path) const
{
    // Frames are counted on left, so right must hold at least as many samples.
    const auto frames = static_cast<std::uint32_t> (left.size());
    const auto dataSize = frames * 8u;
    std::string bytes = "RIFF";
    // 4 bytes of WAVE, 24 of format chunk and 8 of data header make 36; one frame gives 44.
    put (bytes, 36u + dataSize);
    bytes += "WAVEfmt ";
    put (bytes, 16u);
    put (bytes, ieeeFloat);
    put (bytes, std::uint16_t { 2 });
    put (bytes, static_cast<std::uint32_t> (sampleRate));
    put (bytes, static_cast<std::uint32_t> (sampleRate) * 8u);
    put (bytes, std::uint16_t { 8 });
    put (bytes, std::uint16_t { 32 });
    bytes += "data";
    put (bytes, dataSize);
    for (std::uint32_t i = 0; i < frames; ++i)
        for (float sample : { left[i], right[i] })
        {
            std::uint32_t word;
            std::memcpy (&word, &sample, sizeof word);
            put (bytes, word);
        }
    std::ofstream file (path, std::ios::binary);
    file.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    return static_cast<bool> (file);
}

bool FloatWav::read (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    const std::string bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare (0, 4, "RIFF") != 0 || bytes.compare (8, 4, "WAVE") != 0)
        return false;

    bool isStereoFloat = false;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const auto size = static_cast<size_t> (get (bytes, at + 4, 4));
        const auto body = at + 8;
        if (body + size > bytes.size())
            return false;
        if (bytes.compare (at, 4, "fmt ") == 0 && size >= 16)
        {
            const auto format = get (bytes, body, 2);
            isStereoFloat = (format == ieeeFloat || format == extensible) && get (bytes, body + 2, 2) == 2 && get (bytes, body + 14, 2) == 32;
            sampleRate = get (bytes, body + 4, 4);
        }
        else if (bytes.compare (at, 4, "data") == 0 && isStereoFloat)
        {
            left.clear();
            right.clear();
            // A tail shorter than one frame is dropped: 20 bytes give two frames.
            for (size_t i = body; i + 8 <= body + size; i += 8)
                for (auto* channel : { &left, &right })
                {
                    const auto word = get (bytes, channel == &left ? i : i + 4, 4);
                    float sample;
                    std::memcpy (&sample, &word, sizeof sample);
                    channel->push_back (sample);
                }
            return true;
        }
        // Chunks are padded to an even length that their size leaves out: a size of 5 moves on by
        // 6.
        at = body + size + (size & 1);
    }
    return false;
}
