#include "WindowSnapshot.h"

#include "MessagePump.h"
#include "SafeFileWriter.h"

juce::String WindowSnapshot::save (juce::AudioProcessor& processor, const juce::File& png)
{
    if (! png.hasFileExtension ("png"))
        return "snapshot " + png.getFullPathName().quoted() + " must be a .png file";

    auto* editor = processor.createEditorIfNeeded();
    if (editor == nullptr)
        return processor.getName() + " has no window to picture";

    // Meters and displays update from timers: let them catch up with what the audio left behind.
    MessagePump::run (settleMilliseconds);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    processor.editorBeingDeleted (editor);
    delete editor;

    return SafeFileWriter (png).write ([&image] (juce::OutputStream& out) { return juce::PNGImageFormat().writeImageToStream (image, out); });
}
