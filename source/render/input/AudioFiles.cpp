/*
 * Picks an output format by the target's extension and sets up a writer for it on a stream that
 * the caller provides. A target can be checked early with canWrite; createOutput looks the format
 * up by the same rule, so the two agree.
 */
#include "AudioFiles.h"

namespace
{
    juce::String quoted (const juce::File& file) { return file.getFullPathName().quoted(); }
}

AudioFiles::AudioFiles()
{
    formats.registerBasicFormats();
}

bool AudioFiles::canWrite (const juce::File& target)
{
    return formats.findFormatForFileExtension (extensionOf (target)) != nullptr;
}

juce::String AudioFiles::extensionOf (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    // Only the last dot counts: mix.v2.wav gives .wav. A slash after it, as in /a.b/mix, means
    // that the dot belongs to a folder and the name has no extension.
    const auto dot = path.rfind ('.');
    if (dot == std::string::npos || path.find ('/', dot) != std::string::npos)
        return {};
    return juce::String (path.substr (dot));
}

juce::String AudioFiles::unknownFormat (const juce::File& target)
{
    return "output " + quoted (target) + ": unknown format; use .wav, .aif, .aiff or .flac";
}

std::unique_ptr<juce::AudioFormatWriter> AudioFiles::createOutput (const juce::File& target, std::unique_ptr<juce::OutputStream> stream,
                                                                   double sampleRate, bool floatingPoint, juce::String& error)
{
    auto refuse = [&error] (const juce::String& reason) { error = reason; return nullptr; };

    auto* format = formats.findFormatForFileExtension (extensionOf (target));
    if (format == nullptr)
        return refuse (unknownFormat (target));

    const auto bits = floatingPoint && format->getPossibleBitDepths().contains (32) ? 32 : 24;

    // The writer takes the stream over only on success. After a refusal the unique_ptr still owns
    // it and frees it.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                              static_cast<unsigned int> (outputChannels), bits, {}, 0));
    if (writer == nullptr)
        return refuse ("cannot write " + juce::String (sampleRate) + " Hz audio as " + format->getFormatName());

    stream.release(); // now owned by the writer
    return writer;
}
