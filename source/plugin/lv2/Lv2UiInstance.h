#pragma once

#include "Lv2PluginInstance.h"

#include <lv2/ui/ui.h>

// The plug-in window inside an LV2 host's window: embedded in the host's parent window, driven
// by the host's idle calls (the host's window thread is the framework's message thread while
// it is open), sized through the host's resize feature. It reaches the processor through
// instance access; parameter changes made in it go to the host's ports through the host's
// write function, with touch gestures where the host offers them, and the host's port events
// come back to the parameters.
class Lv2UiInstance : private juce::Component, private juce::ComponentListener
{
public:
    struct Host
    {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        const LV2UI_Resize* resize = nullptr;
        const LV2UI_Touch* touch = nullptr;
    };

    Lv2UiInstance (Lv2PluginInstance& plugin, void* parentWindow, Host host);
    ~Lv2UiInstance() override;

    LV2UI_Widget widget() { return reinterpret_cast<LV2UI_Widget> (getWindowHandle()); }
    void portEvent (uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
    // Called by the host from its window thread.
    void idle();
    int hostResized (int width, int height);

private:
    void resized() override;
    void paint (juce::Graphics&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void askHostForSize();

    juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
    Lv2PluginInstance& plugin;
    Host host;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingForHost = false;
    bool valuesSent = false;
};
