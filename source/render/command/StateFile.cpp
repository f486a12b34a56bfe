/*
 * Moves a processor's state between memory and a file. Loading checks the path, the size and the
 * content before it touches the processor, so a refused file leaves the settings as they were.
 */
#include "StateFile.h"

#include "plugin/StateReader.h"
#include "render/input/PathKind.h"
#include "render/output/SafeFileWriter.h"

juce::String StateFile::load (const juce::File& file, juce::AudioProcessor& processor, const juce::Identifier& treeType)
{
    if (auto reason = PathKind::whyUnreadable ("state file", file); reason.isNotEmpty())
        return reason;

    // A real state is a few kilobytes; anything huge is not one.
    constexpr juce::int64 maxStateBytes = 1 << 20;
    if (file.getSize() > maxStateBytes)
        return "state file " + file.getFullPathName().quoted() + " is too large to be a plug-in state";

    juce::MemoryBlock blob;
    if (! file.loadFileAsData (blob))
        return "cannot read state file " + file.getFullPathName().quoted();

    // The limit of 1048576 bytes above is far below what an int can hold.
    const auto size = static_cast<int> (blob.getSize());
    if (! StateReader::read (blob.getData(), size, treeType).isValid())
        return "state file " + file.getFullPathName().quoted() + " is not a saved state of " + processor.getName();

    // This call returns nothing, so a refusal could not be noticed here. That is why the same
    // bytes went through StateReader first.
    processor.setStateInformation (blob.getData(), size);
    return {};
}

juce::String StateFile::save (const juce::File& file, juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    return SafeFileWriter (file).write ([&blob] (juce::OutputStream& out) { return out.write (blob.getData(), blob.getSize()); });
}
