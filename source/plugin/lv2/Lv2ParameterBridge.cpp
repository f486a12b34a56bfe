/*
 * Carries values between host and parameters along two paths that meet in each control's
 * hostValue, the last value the host is known to hold. On the audio thread readPorts sets
 * parameters and raises changedByHost, which notifyHostChanges later turns into listener calls. On
 * the message thread parameter changes pass through parameterValueChanged to the host's write
 * function. Each path stores hostValue before it notifies or writes, so the echo compares equal
 * and stops.
 */
#include "Lv2ParameterBridge.h"

#include <cmath>

Lv2ParameterBridge::Lv2ParameterBridge (juce::AudioProcessor& processor)
{
    // Every table row must find its parameter here: the other methods use control.parameter
    // without a check.
    const auto& rows = ParameterTable::rows();
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            for (std::size_t row = 0; row < rows.size(); ++row)
                if (ranged->getParameterID() == rows[row].id)
                    controls[row].parameter = ranged;

    for (auto& control : controls)
    {
        jassert (control.parameter != nullptr);
        control.parameter->addListener (this);
    }
}

Lv2ParameterBridge::~Lv2ParameterBridge()
{
    // The processor must still be alive here, so its owner has to destroy the bridge first.
    for (auto& control : controls)
        control.parameter->removeListener (this);
}

void Lv2ParameterBridge::readPorts() noexcept
{
    // Taken once per run, so one call of keepRestoredValues covers exactly one pass over the
    // ports.
    const bool keepValues = takePortsAsTheyAre.exchange (false);
    for (auto& control : controls)
    {
        if (control.port == nullptr)
            continue;
        const float value = *control.port;
        if (! std::isfinite (value))
            continue;
        // A plain look first: the flag is rarely up, and taking it is a locked instruction.
        if (control.readPortAgain.load (std::memory_order_relaxed) && control.readPortAgain.exchange (false))
            control.lastPortValue = std::numeric_limits<float>::quiet_NaN();
        // The raw port value is compared, not the parameter's. With the port resting at 0.5 and
        // the window setting 0.7, the next run sees 0.5 again and leaves 0.7 alone.
        if (value == control.lastPortValue)
            continue;

        control.lastPortValue = value;
        // Stored even when the parameter is not set below, so that sendValuesTheHostLacks can
        // later see the difference.
        control.hostValue.store (control.kept (value));
        // While the window drags a control, the window's value stands; the host's is read
        // again when the gesture ends.
        if (keepValues || control.inGesture.load())
            continue;
        control.parameter->setValue (control.parameter->convertTo0to1 (value));
        control.changedByHost.store (true);
    }
}

void Lv2ParameterBridge::readPortsAgain() noexcept
{
    // Only raises flags, since lastPortValue belongs to the audio thread. There readPorts turns it
    // into NaN, which equals nothing, so the port counts as changed.
    for (auto& control : controls)
        control.readPortAgain.store (true);
}

void Lv2ParameterBridge::notifyHostChanges()
{
    for (auto& control : controls)
        if (control.changedByHost.exchange (false))
            control.parameter->sendValueChangedMessageToListeners (control.parameter->getValue());
}

void Lv2ParameterBridge::attach (HostControls controlsOfTheHost)
{
    JUCE_ASSERT_MESSAGE_THREAD
    host = std::move (controlsOfTheHost);
}

void Lv2ParameterBridge::detach()
{
    JUCE_ASSERT_MESSAGE_THREAD
    host = {};
}

bool Lv2ParameterBridge::canTellHost() const
{
    // The host's write function belongs to its window thread, which is the framework's
    // message thread while the window is open; only that thread attaches and detaches it, so
    // no other thread looks at it.
    return juce::MessageManager::existsAndIsCurrentThread() && host.write != nullptr;
}

void Lv2ParameterBridge::hostValueChanged (std::size_t row, float value)
{
    auto& control = controls[row];
    if (! std::isfinite (value) || control.inGesture.load())
        return;
    const float kept = control.kept (value);
    // hostValue starts as NaN, so the first finite value gets past this test.
    if (kept == control.hostValue.load())
        return;
    control.hostValue.store (kept);
    if (control.plainValue() != kept)
        control.parameter->setValueNotifyingHost (control.parameter->convertTo0to1 (value));
}

void Lv2ParameterBridge::sendValuesTheHostLacks()
{
    // A change made off the message thread leaves hostValue as it was, and so is still found by
    // the loop below.
    if (! canTellHost())
        return;
    for (auto& control : controls)
    {
        const float value = control.plainValue();
        if (value != control.hostValue.load())
        {
            control.hostValue.store (value);
            host.write (rowOf (control), value);
        }
    }
}

Lv2ParameterBridge::Control* Lv2ParameterBridge::controlFor (int parameterIndex)
{
    for (auto& control : controls)
        if (control.parameter->getParameterIndex() == parameterIndex)
            return &control;
    return nullptr;
}

void Lv2ParameterBridge::parameterValueChanged (int parameterIndex, float newValue)
{
    auto* control = controlFor (parameterIndex);
    if (control == nullptr || ! canTellHost())
        return;
    const float value = control->parameter->convertFrom0to1 (newValue);
    if (value == control->hostValue.load())
        return;
    control->hostValue.store (value);
    host.write (rowOf (*control), value);
}

void Lv2ParameterBridge::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    auto* control = controlFor (parameterIndex);
    if (control == nullptr)
        return;
    // The gesture must end before the flag goes up. The other way round, a run in between could
    // use up the flag while still skipping the port's value.
    control->inGesture.store (gestureIsStarting);
    if (! gestureIsStarting)
        control->readPortAgain.store (true);
    if (juce::MessageManager::existsAndIsCurrentThread() && host.touch != nullptr)
        host.touch (rowOf (*control), gestureIsStarting);
}
