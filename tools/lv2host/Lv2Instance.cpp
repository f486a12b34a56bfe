/*
 * Drives one plug-in through lilv in two phases: the constructor finds it, builds the option and
 * feature arrays and sizes the port buffers, then instantiate() creates, connects and activates
 * it. Control values sit in one array indexed by port number that the plug-in reads through
 * connected pointers, so setting a control is a plain write that the next run sees. connectAudio()
 * and run() need a successful instantiate() first. run() rewrites the atom buffers before it
 * enters the plug-in, so what output() points at lasts until the next run.
 */
#include "Lv2Instance.h"

#include "LilvNode.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <stdexcept>

Lv2Instance::Lv2Instance (const std::string& bundlePath, const std::string& uri, double sampleRate, int maxBlockLength_)
    : rate (sampleRate), maxBlockLength (maxBlockLength_), sampleRateOption (static_cast<float> (sampleRate))
{
    lilvWorld = lilv_world_new();
    if (bundlePath.empty())
        lilv_world_load_all (lilvWorld);
    else
    {
        // lilv expects the URI of a bundle to end in a slash, since names inside the bundle are
        // resolved against it.
        const LilvNodePtr bundle (lilv_new_file_uri (lilvWorld, nullptr, (bundlePath + "/").c_str()));
        lilv_world_load_bundle (lilvWorld, bundle.get());
    }

    const LilvNodePtr uriNode (lilv_new_uri (lilvWorld, uri.c_str()));
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (lilvWorld), uriNode.get());
    // found() stays false from here on, with no features or ports set up; the world already
    // exists, so the destructor can free it all the same.
    if (plugin == nullptr)
        return;

    const auto intType = uridMap.map (LV2_ATOM__Int);
    const auto floatType = uridMap.map (LV2_ATOM__Float);
    // The entries point at members rather than copies, so the values stay readable for as long as
    // this object lives. The entry of zeros ends the array.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, uridMap.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, uridMap.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, uridMap.map (LV2_CORE__sampleRate), sizeof (float), floatType, &sampleRateOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    featureStore = {
        { LV2_URID__map, &uridMap.mapFeature },
        { LV2_URID__unmap, &uridMap.unmapFeature },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
    };
    // featureList holds addresses inside featureStore, so it is filled once that vector has its
    // final size; growing it later would leave them dangling. LV2 wants a null pointer at the end.
    for (auto& feature : featureStore)
        featureList.push_back (&feature);
    featureList.push_back (nullptr);

    findPorts();
}

Lv2Instance::~Lv2Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    // The world goes last, because the plug-in description that the instance was made from belongs
    // to it.
    lilv_world_free (lilvWorld);
}

bool Lv2Instance::instantiate()
{
    // A repeated call makes no second instance and returns true; a plug-in that was not found
    // gives false.
    if (plugin == nullptr || instance != nullptr)
        return instance != nullptr;
    instance = lilv_plugin_instantiate (plugin, rate, featureList.data());
    if (instance == nullptr)
        return false;
    connectPorts();
    lilv_instance_activate (instance);
    return true;
}

void Lv2Instance::findPorts()
{
    // Everything the host keeps for the ports is made here, before the instance, so that the
    // heap the instance takes can be measured on its own.
    const LilvNodePtr input (lilv_new_uri (lilvWorld, LV2_CORE__InputPort));
    const LilvNodePtr audio (lilv_new_uri (lilvWorld, LV2_CORE__AudioPort));
    const LilvNodePtr control (lilv_new_uri (lilvWorld, LV2_CORE__ControlPort));
    const LilvNodePtr atom (lilv_new_uri (lilvWorld, LV2_ATOM__AtomPort));
    const LilvNodePtr reportsLatency (lilv_new_uri (lilvWorld, LV2_CORE__reportsLatency));

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    // One slot for every port, whatever its type, so a port index can be used directly without a
    // second table.
    controlValues.assign (numPorts, 0.0f);
    std::vector<float> defaults (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool isInput = lilv_port_is_a (plugin, port, input.get());

        if (lilv_port_is_a (plugin, port, audio.get()))
            (isInput ? audioInputs : audioOutputs).push_back (index);
        else if (lilv_port_is_a (plugin, port, atom.get()))
            (isInput ? controlInPort : controlOutPort) = index;
        else if (lilv_port_is_a (plugin, port, control.get()))
        {
            if (lilv_port_has_property (plugin, port, reportsLatency.get()))
                latencyPort = index;
            else
                controlValues[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            if (isInput)
                controlInputs[lilv_node_as_string (lilv_port_get_symbol (plugin, port))] = index;
        }
    }

    const LilvNodePtr enabled (lilv_new_uri (lilvWorld, LV2_CORE__enabled));
    if (const auto* port = lilv_plugin_get_port_by_designation (plugin, input.get(), enabled.get()))
        enabledPort = lilv_port_get_index (plugin, port);

    // The capacity is in bytes and the vectors count 64-bit words: 65536 / 8 = 8192 words each.
    atomIn.assign (atomCapacity / sizeof (uint64_t), 0);
    atomOut.assign (atomCapacity / sizeof (uint64_t), 0);
    const auto blockLength = static_cast<size_t> (maxBlockLength);
    silence.assign (blockLength, 0.0f);
    scratch.assign (blockLength * audioOutputs.size(), 0.0f);

    // Mapped once: a callback maps nothing, so the host itself takes no heap while it runs.
    lv2_atom_forge_init (&forge, &uridMap.mapFeature);
    chunkType = uridMap.map (LV2_ATOM__Chunk);
}

void Lv2Instance::connectPorts()
{
    // Every port is first given its slot in controlValues, so one of a type not handled below is
    // connected too. The calls that follow replace that pointer for latency, atom and audio ports;
    // with this loop last, audio ports would be left pointing at single floats.
    for (uint32_t index = 0; index < controlValues.size(); ++index)
        lilv_instance_connect_port (instance, index, &controlValues[index]);
    if (latencyPort != noPort)
        lilv_instance_connect_port (instance, latencyPort, &latencyValue);
    if (controlInPort != noPort)
        lilv_instance_connect_port (instance, controlInPort, atomIn.data());
    if (controlOutPort != noPort)
        lilv_instance_connect_port (instance, controlOutPort, atomOut.data());
    for (auto index : audioInputs)
        lilv_instance_connect_port (instance, index, silence.data());
    // Each output has its own stretch of scratch: with blocks of 512 frames, output 0 starts at 0
    // and output 1 at 512.
    for (size_t i = 0; i < audioOutputs.size(); ++i)
        lilv_instance_connect_port (instance, audioOutputs[i], scratch.data() + i * static_cast<size_t> (maxBlockLength));
}

uint32_t Lv2Instance::controlIndex (const std::string& symbol) const
{
    const auto found = controlInputs.find (symbol);
    if (found == controlInputs.end())
        throw std::invalid_argument ("no input control port " + symbol);
    return found->second;
}

void Lv2Instance::setEnabled (bool enabled)
{
    if (enabledPort == noPort)
        throw std::logic_error ("the plug-in has no port designated lv2:enabled");
    controlValues[enabledPort] = enabled ? 1.0f : 0.0f;
}

// The buffers stay the caller's and must outlive every run made before they are replaced. A
// plug-in with one audio input gets just the left channel.
void Lv2Instance::connectAudio (const float* left, const float* right, float* outLeft, float* outRight)
{
    // The plug-in only reads its inputs; LV2 passes every buffer as a plain pointer.
    const float* inputs[] = { left, right };
    float* outputs[] = { outLeft, outRight };
    for (size_t c = 0; c < audioInputs.size() && c < 2; ++c)
        lilv_instance_connect_port (instance, audioInputs[c], const_cast<float*> (inputs[c]));
    for (size_t c = 0; c < audioOutputs.size() && c < 2; ++c)
        lilv_instance_connect_port (instance, audioOutputs[c], outputs[c]);
}

// frames may not exceed maxBlockLength: the options promised the plug-in that bound, and silence
// and scratch are no longer than that.
void Lv2Instance::run (uint32_t frames)
{
    resetAtomPorts();
    lilv_instance_run (instance, frames);
}

const LV2_Atom_Sequence* Lv2Instance::output() const
{
    return controlOutPort != noPort ? reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data()) : nullptr;
}

void Lv2Instance::resetAtomPorts()
{
    // The input sequence is empty; the output sequence announces its whole capacity, as the
    // atom port's contract asks of a host.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), atomCapacity);
    LV2_Atom_Forge_Frame sequence;
    // Opening and at once closing the sequence writes only its header, giving an atom whose size
    // is 8, the bare sequence body with no events.
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    lv2_atom_forge_pop (&forge, &sequence);

    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
    // An atom's size leaves out its own 8-byte header, so 65536 - 8 = 65528 is announced. The
    // plug-in overwrites both fields with its result, which is why they are set again before each
    // run.
    out->atom.type = chunkType;
    out->atom.size = static_cast<uint32_t> (atomCapacity - sizeof (LV2_Atom));
}
