#include "WindowSnapshot.h"

#include "SafeFileWriter.h"

namespace juce
{
    // The framework's own step of its message loop. The public loops either need modal loops
    // (switched off in this build) or stop message posting for good once they end.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // Meters and displays update from timers; run the message loop long enough for them to
    // show what the audio left behind.
    void letTimersRun (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
    }
}

juce::String WindowSnapshot::save (juce::AudioProcessor& processor, const juce::File& png)
{
    if (! png.hasFileExtension ("png"))
        return "snapshot " + png.getFullPathName().quoted() + " must be a .png file";

    auto* editor = processor.createEditorIfNeeded();
    if (editor == nullptr)
        return processor.getName() + " has no window to picture";

    letTimersRun (settleMilliseconds);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    processor.editorBeingDeleted (editor);
    delete editor;

    SafeFileWriter writer (png);
    {
        juce::FileOutputStream out (writer.temporaryFile());
        juce::PNGImageFormat format;
        if (! out.openedOk() || ! format.writeImageToStream (image, out) || (out.flush(), out.getStatus().failed()))
            return writer.cannotWrite();
    }
    return writer.commit();
}
