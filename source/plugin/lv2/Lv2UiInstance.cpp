/*
 * Puts the processor's editor into the host's window and links it to the bridge. While the window
 * exists, the bridge's write and touch calls reach the host from here, and portEvent brings the
 * host's values back. Sizes travel both ways, and resizingForHost marks those that must not be
 * answered with a new request.
 */
#include "Lv2UiInstance.h"

#include "Lv2Ports.h"

Lv2UiInstance::Lv2UiInstance (Lv2PluginInstance& pluginToShow, void* parentWindow, Host hostToUse)
    : plugin (pluginToShow), host (hostToUse), editor (plugin.processor().createEditorIfNeeded())
{
    setOpaque (true);
    if (editor != nullptr)
    {
        setSize (editor->getWidth(), editor->getHeight());
        addAndMakeVisible (*editor);
        // Added after the first sizing, so that the request to the host comes once, at the end of
        // the constructor.
        editor->addComponentListener (this);
    }
    addToDesktop (0, parentWindow);
    setVisible (true);

    plugin.parameters().attach ({
        [this] (std::size_t row, float value) {
            host.write (host.controller, Lv2Ports::forParameter (row), sizeof (float), 0, &value);
        },
        [this] (std::size_t row, bool touching) {
            if (host.touch != nullptr)
                host.touch->touch (host.touch->handle, Lv2Ports::forParameter (row), touching);
        },
    });
    askHostForSize();
}

Lv2UiInstance::~Lv2UiInstance()
{
    // The attached functions hold this window's pointer, so they go before anything else is taken
    // down.
    plugin.parameters().detach();
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        // The processor must forget the editor before it is deleted.
        plugin.processor().editorBeingDeleted (editor.get());
        editor.reset();
    }
}

void Lv2UiInstance::portEvent (uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    // Control ports come as plain floats (format 0).
    if (format != 0 || bufferSize != sizeof (float) || buffer == nullptr || ! Lv2Ports::isParameter (port))
        return;
    plugin.parameters().hostValueChanged (Lv2Ports::parameterOf (port), *static_cast<const float*> (buffer));
}

void Lv2UiInstance::idle()
{
    eventLoop->processPendingEvents();
    // Once the host has told the window its values: anything it still lacks (a state it
    // restored without listening) goes to it now.
    if (! valuesSent)
    {
        // Done once per window, on the first idle call.
        valuesSent = true;
        plugin.parameters().sendValuesTheHostLacks();
    }
}

int Lv2UiInstance::hostResized (int width, int height)
{
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    setSize (width, height);
    return 0;
}

void Lv2UiInstance::resized()
{
    // The editor may settle on another size than it is given. The flag keeps that from becoming a
    // request to the host, and the setter restores the earlier value, so a call from within
    // hostResized leaves it raised.
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    if (editor != nullptr)
        editor->setBoundsConstrained (getLocalBounds());
}

void Lv2UiInstance::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void Lv2UiInstance::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // What remains is a change the editor made itself.
    if (wasResized && ! resizingForHost)
        askHostForSize();
}

void Lv2UiInstance::askHostForSize()
{
    if (editor == nullptr)
        return;
    // The window's own size (its scale menu changes it) is the host's to apply.
    setSize (editor->getWidth(), editor->getHeight());
    if (host.resize != nullptr && host.resize->ui_resize != nullptr)
        host.resize->ui_resize (host.resize->handle, getWidth(), getHeight());
}
