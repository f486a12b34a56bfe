#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// A file as the framework's reader should see it: every byte as stored, except the ids of
// chunks it is not to look into, which read as an id no reader knows, so that it skips those
// chunks as it skips any it does not know.
class ChunkMaskingStream : public juce::InputStream
{
public:
    // `ids`: where each id to mask begins in the stream.
    ChunkMaskingStream (std::unique_ptr<juce::InputStream> source, std::vector<juce::int64> ids);

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }
    int read (void* destination, int maxBytes) override;

private:
    std::unique_ptr<juce::InputStream> source;
    std::vector<juce::int64> ids;
};
