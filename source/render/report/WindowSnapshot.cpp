#include "WindowSnapshot.h"

#include "render/output/SafeFileWriter.h"

namespace
{
    // Stands in for the message loop, which an off-screen window without a peer would not
    // paint from: every timer in the window ticks once, in the order a host's loop would meet them.
    void tickTimers (juce::Component& component)
    {
        if (auto* timer = dynamic_cast<juce::Timer*> (&component))
            timer->timerCallback();
        for (auto* child : component.getChildren())
            tickTimers (*child);
    }
}

WindowSnapshot::WindowSnapshot (juce::AudioProcessor& processorToShow)
    : processor (processorToShow),
      editor (processorToShow.createEditorIfNeeded())
{
}

WindowSnapshot::~WindowSnapshot()
{
    if (editor != nullptr)
        processor.editorBeingDeleted (editor.get());
}

juce::Image WindowSnapshot::settle (int frames)
{
    if (editor == nullptr)
        return {};

    juce::Image picture;
    for (int frame = 0; frame < std::max (frames, 1); ++frame)
    {
        tickTimers (*editor);
        picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }
    return picture;
}

juce::String WindowSnapshot::save (juce::AudioProcessor& processor, const juce::File& png, const Arrange& arrange)
{
    juce::Image picture;
    {
        WindowSnapshot snapshot (processor);
        if (snapshot.window() == nullptr)
            return processor.getName() + " has no window to picture";
        if (arrange)
            arrange (*snapshot.window());
        picture = snapshot.settle();
    }

    return SafeFileWriter::writePng (picture, png);
}
