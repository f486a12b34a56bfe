#pragma once

#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

// Keeps the processor's parameters and an LV2 host's control ports in step. The host owns the
// ports: the audio thread reads them every run and hands a changed value to its parameter
// (without the listeners, which lock), and the message thread then tells the parameter tree
// and the window. A change made in the window goes the other way, to the host, through the
// window's write function, so that the host's control, its automation and the plug-in hold
// one value. Values are compared as the parameter keeps them (in range, on its steps), so that
// a value never travels back to where it came from.
class Lv2ParameterBridge : private juce::AudioProcessorParameter::Listener
{
public:
    explicit Lv2ParameterBridge (juce::AudioProcessor& processor);
    ~Lv2ParameterBridge() override;

    Lv2ParameterBridge (const Lv2ParameterBridge&) = delete;
    Lv2ParameterBridge& operator= (const Lv2ParameterBridge&) = delete;

    // The port of the parameter in table row `row`.
    void connect (std::size_t row, const float* port) noexcept { controls[row].port = port; }

    // Audio thread, at the start of every run: the ports' changed values go to the parameters.
    void readPorts() noexcept;

    // After a state was restored. A host that saves the plug-in's state saves its ports' values
    // beside it, and sets them no earlier: the ports' values are read again at the next run and
    // hold. A state of an earlier version, whose entry had no control ports, came without port
    // values: the ports' values at the next run are then taken as the host's, not as changes, so
    // that they do not overwrite the restored ones. A port the host moves after that wins as usual.
    void readPortsAgain() noexcept;
    void keepRestoredValues() noexcept { takePortsAsTheyAre.store (true); }

    // Message thread: tells the parameters' listeners (the tree, the window) of the values the
    // host changed since the last call.
    void notifyHostChanges();

    // The window's way to the host, while it is open. Both are called on the message thread.
    struct HostControls
    {
        std::function<void (std::size_t row, float value)> write;
        std::function<void (std::size_t row, bool touching)> touch;
    };
    void attach (HostControls controlsOfTheHost);
    void detach();

    // The host tells the window a port's value (its port_event).
    void hostValueChanged (std::size_t row, float value);
    // Sends every value the host does not hold yet (a state restored while the host did not
    // listen, e.g. one saved by an older version that stored no port values).
    void sendValuesTheHostLacks();

private:
    struct Control
    {
        juce::RangedAudioParameter* parameter = nullptr;
        const float* port = nullptr;
        float lastPortValue = std::numeric_limits<float>::quiet_NaN(); // audio thread only
        std::atomic<float> hostValue { std::numeric_limits<float>::quiet_NaN() };
        std::atomic<bool> changedByHost { false };
        std::atomic<bool> inGesture { false };
        std::atomic<bool> readPortAgain { false };

        float plainValue() const { return parameter->convertFrom0to1 (parameter->getValue()); }
        // A plain value as the parameter would keep it.
        float kept (float value) const { return parameter->convertFrom0to1 (parameter->convertTo0to1 (value)); }
    };

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    Control* controlFor (int parameterIndex);
    std::size_t rowOf (const Control& control) const { return static_cast<std::size_t> (&control - controls.data()); }
    bool canTellHost() const;

    std::array<Control, ParameterTable::size> controls;
    std::atomic<bool> takePortsAsTheyAre { false };
    HostControls host;
};
