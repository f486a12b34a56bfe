/*
 * Runs the stereo processor as an LV2 instance: connect only stores the host's pointers, and run
 * reads them, processes the frames in pieces and writes the latency back. Parameter values pass
 * through the bridge and the transport through the position, which the processor sees as its play
 * head. A timer on the message thread passes on what the audio thread changed. Save and restore
 * move the processor's state and tell the bridge whether port values or restored values win.
 */
#include "Lv2PluginInstance.h"

#include "Lv2Ports.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2_util.h>
#include <lv2/options/options.h>

#include <cstring>

namespace
{
    // Used when the host does not say how long its blocks get; longer runs are cut to it.
    constexpr int fallbackMaxBlockLength = 4096;
    constexpr int notificationsPerSecond = 30;

    // The maximum length wins over the nominal one in either order. With nominal 512 first and
    // maximum 1024 after, 1024 replaces 512; the other way round, found is no longer 0 and 512 is
    // passed over. No options, or a length of zero or less, gives the fallback.
    int maxBlockLengthOf (const LV2_Options_Option* options, const LV2_URID_Map& map)
    {
        const auto maxKey = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
        const auto nominalKey = map.map (map.handle, LV2_BUF_SIZE__nominalBlockLength);
        const auto intType = map.map (map.handle, LV2_ATOM__Int);
        int found = 0;
        // The list ends with an entry whose key is 0.
        for (auto* o = options; o != nullptr && o->key != 0; ++o)
            if ((o->key == maxKey || (o->key == nominalKey && found == 0)) && o->type == intType && o->value != nullptr)
                found = *static_cast<const int32_t*> (o->value);
        return found > 0 ? found : fallbackMaxBlockLength;
    }

    std::string uriWith (const char* suffix) { return std::string (JucePlugin_LV2URI) + suffix; }
}

std::unique_ptr<Lv2PluginInstance> Lv2PluginInstance::create (double sampleRate, const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (lv2_features_data (features, LV2_URID__map));
    if (map == nullptr)
        return nullptr;
    const auto* options = static_cast<const LV2_Options_Option*> (lv2_features_data (features, LV2_OPTIONS__options));
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<Lv2PluginInstance> (new Lv2PluginInstance (sampleRate, maxBlockLengthOf (options, *map), *map));
}

Lv2PluginInstance::Lv2PluginInstance (double rate, int maxBlock, const LV2_URID_Map& mapToUse)
    : stereoProcessor ([] {
          // The processor's base class picks up the wrapper type while it is constructed, so the
          // type is set just before. It is put back afterwards so that a processor made later does
          // not inherit it.
          juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
          auto made = std::make_unique<StereoProcessor>();
          juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
          return made;
      }()),
      bridge (*stereoProcessor),
      position (mapToUse),
      sampleRate (rate),
      maxBlockLength (maxBlock),
      map (mapToUse),
      stateKey (map.map (map.handle, uriWith (Lv2Ports::stateSuffix).c_str())),
      legacyStateKey (map.map (map.handle, uriWith (Lv2Ports::legacyStateSuffix).c_str())),
      chunkType (map.map (map.handle, LV2_ATOM__Chunk)),
      stringType (map.map (map.handle, LV2_ATOM__String))
{
    stereoProcessor->setPlayHead (&position);
    // Must precede the first run, as the position turns frames into seconds and beats with this
    // rate.
    position.setSampleRate (sampleRate);
    stereoProcessor->setRateAndBufferSizeDetails (sampleRate, maxBlockLength);
    // Allocated at full length here so that process, on the audio thread, only ever shrinks or
    // regrows within it.
    buffer.setSize (2, maxBlockLength);
    startTimerHz (notificationsPerSecond);
}

Lv2PluginInstance::~Lv2PluginInstance()
{
    // Hosts may end an instance on a thread of their own: no notification may be under way.
    const juce::MessageManagerLock noMessageUnderWay;
    // Stopped while the lock is held: no callback is running and none can start after it, so the
    // bridge may go once this body ends.
    stopTimer();
    // The position is declared after the processor and is destroyed before it, so the processor
    // must let go of the pointer first.
    stereoProcessor->setPlayHead (nullptr);
}

void Lv2PluginInstance::connect (uint32_t port, void* data) noexcept
{
    switch (port)
    {
        case Lv2Ports::inputLeft:
        case Lv2Ports::inputRight:
            // The difference is the channel: 0 for left, 1 for right. The outputs are counted the
            // same way from their own first port.
            audioIn[port - Lv2Ports::inputLeft] = static_cast<const float*> (data);
            return;
        case Lv2Ports::outputLeft:
        case Lv2Ports::outputRight:
            audioOut[port - Lv2Ports::outputLeft] = static_cast<float*> (data);
            return;
        case Lv2Ports::control:
            control = static_cast<const LV2_Atom_Sequence*> (data);
            return;
        case Lv2Ports::latency:
            latencyOut = static_cast<float*> (data);
            return;
        case Lv2Ports::enabled:
            enabledIn = static_cast<const float*> (data);
            return;
        case Lv2Ports::freeWheeling:
            freeWheelingIn = static_cast<const float*> (data);
            return;
        default:
            // Parameter ports follow the eight fixed ones, so port 8 is table row 0. An index
            // beyond the last parameter is ignored.
            if (Lv2Ports::isParameter (port))
                bridge.connect (Lv2Ports::parameterOf (port), static_cast<const float*> (data));
    }
}

void Lv2PluginInstance::activate()
{
    // Every activation starts from silence, as the host expects after a deactivation.
    stereoProcessor->prepareToPlay (sampleRate, maxBlockLength);
    // Gives the host a latency before the first run.
    if (latencyOut != nullptr)
        *latencyOut = static_cast<float> (stereoProcessor->latency.load());
}

void Lv2PluginInstance::run (uint32_t frames) noexcept
{
    // Ports and transport are read before the loop, so the whole run plays with the new values and
    // the processor finds the new position when it asks its play head.
    bridge.readPorts();
    if (control != nullptr)
        position.read (*control);
    stereoProcessor->setNonRealtime (freeWheelingIn != nullptr && *freeWheelingIn > 0.5f);

    // A run longer than the buffer goes in pieces: 10000 frames with a maximum of 4096 become
    // 4096, 4096 and 1808. A run of 0 frames skips the loop but still reads the ports and reports
    // the latency.
    for (uint32_t done = 0; done < frames;)
    {
        const auto length = static_cast<int> (std::min<uint32_t> (frames - done, static_cast<uint32_t> (maxBlockLength)));
        // An unconnected channel stays null instead of becoming an offset from null, so that
        // process can recognise it.
        auto at = [done] (auto* channel) { return channel != nullptr ? channel + done : nullptr; };
        process (at (audioIn[0]), at (audioIn[1]), at (audioOut[0]), at (audioOut[1]), length);
        // Moved on after each piece, so the next one starts at its own time.
        position.advance (static_cast<uint32_t> (length));
        done += static_cast<uint32_t> (length);
    }

    if (latencyOut != nullptr)
        *latencyOut = static_cast<float> (stereoProcessor->latency.load (std::memory_order_relaxed));
}

void Lv2PluginInstance::process (const float* left, const float* right, float* outLeft, float* outRight, int frames) noexcept
{
    // The host may hand the same buffer in and out; the processor works in a buffer of its own.
    buffer.setSize (2, frames, false, false, true);
    const float* inputs[] = { left, right };
    for (int c = 0; c < 2; ++c)
    {
        // An unconnected input counts as silence; the buffer would otherwise still hold the
        // previous block.
        if (inputs[c] != nullptr)
            buffer.copyFrom (c, 0, inputs[c], frames);
        else
            buffer.clear (c, 0, frames);
    }

    // The host's own bypass: the dry signal, kept in time by the processor.
    if (enabledIn != nullptr && *enabledIn < 0.5f)
        stereoProcessor->processBlockBypassed (buffer, noMidi);
    else
        stereoProcessor->processBlock (buffer, noMidi);

    // Outputs are written only after both inputs were copied, so an output may share memory with
    // either input.
    float* outputs[] = { outLeft, outRight };
    for (int c = 0; c < 2; ++c)
        if (outputs[c] != nullptr)
            std::memcpy (outputs[c], buffer.getReadPointer (c), static_cast<size_t> (frames) * sizeof (float));
}

void Lv2PluginInstance::timerCallback() { bridge.notifyHostChanges(); }

LV2_State_Status Lv2PluginInstance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    // Values the host set since the last notification belong in the state too.
    bridge.notifyHostChanges();
    juce::MemoryBlock blob;
    stereoProcessor->getStateInformation (blob);
    // The flags tell the host that the bytes may be copied as they are and moved to another
    // machine. The host's own status is handed back.
    return store (handle, stateKey, blob.getData(), blob.getSize(), chunkType, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

// The current key is tried first and the legacy one only when it is absent. A wrong type returns
// before the processor is touched.
LV2_State_Status Lv2PluginInstance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    if (const void* data = retrieve (handle, stateKey, &size, &type, &flags))
    {
        if (type != chunkType)
            return LV2_STATE_ERR_BAD_TYPE;
        stereoProcessor->setStateInformation (data, static_cast<int> (size));
        // Must follow setStateInformation. Raised earlier, a run in between could use up the
        // flags, and the state would then overwrite the port values.
        bridge.readPortsAgain();
    }
    else if (const void* legacy = retrieve (handle, legacyStateKey, &size, &type, &flags))
    {
        if (type != stringType)
            return LV2_STATE_ERR_BAD_TYPE;
        // The framework's base-64 text, up to its terminating zero.
        juce::MemoryBlock blob;
        // The search for the zero stops at size, so text without one is not read past its end.
        blob.fromBase64Encoding (juce::String::fromUTF8 (static_cast<const char*> (legacy), static_cast<int> (strnlen (static_cast<const char*> (legacy), size))));
        stereoProcessor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        // Here the restored values win: the next run only notes what the ports hold.
        bridge.keepRestoredValues();
    }
    else
    {
        return LV2_STATE_ERR_NO_PROPERTY;
    }
    return LV2_STATE_SUCCESS;
}
