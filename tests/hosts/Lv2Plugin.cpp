#include "Lv2Plugin.h"

#include "PresetExpectations.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{
    struct NodeDeleter
    {
        void operator() (LilvNode* node) const { lilv_node_free (node); }
    };
    using Node = std::unique_ptr<LilvNode, NodeDeleter>;
}

Lv2Plugin::Lv2Plugin (const std::string& bundlePath, const std::string& uri) : pluginUri (uri)
{
    world = lilv_world_new();
    const Node bundle (lilv_new_file_uri (world, nullptr, (bundlePath + "/").c_str()));
    lilv_world_load_bundle (world, bundle.get());

    const Node uriNode (lilv_new_uri (world, uri.c_str()));
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode.get());
    if (plugin == nullptr)
        return;

    const auto intType = urids.map (LV2_ATOM__Int);
    const auto floatType = urids.map (LV2_ATOM__Float);
    static float optionSampleRate = static_cast<float> (sampleRate);
    options = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_CORE__sampleRate), sizeof (float), floatType, &optionSampleRate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    featureStore = {
        { LV2_URID__map, &urids.mapFeature },
        { LV2_URID__unmap, &urids.unmapFeature },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
    };
    for (auto& feature : featureStore)
        features.push_back (&feature);
    features.push_back (nullptr);

    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
    if (instance == nullptr)
        return;

    connectPorts();
    lilv_instance_activate (instance);
}

Lv2Plugin::~Lv2Plugin()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    lilv_world_free (world);
}

std::string Lv2Plugin::name() const
{
    const Node node (lilv_plugin_get_name (plugin));
    return node != nullptr ? lilv_node_as_string (node.get()) : "";
}

std::vector<std::string> Lv2Plugin::writableParameters() const
{
    std::vector<std::string> result;
    const Node writable (lilv_new_uri (world, LV2_PATCH__writable));
    if (auto* nodes = lilv_plugin_get_value (plugin, writable.get()))
    {
        LILV_FOREACH (nodes, i, nodes)
        result.emplace_back (lilv_node_as_uri (lilv_nodes_get (nodes, i)));
        lilv_nodes_free (nodes);
    }
    return result;
}

void Lv2Plugin::connectPorts()
{
    const Node input (lilv_new_uri (world, LV2_CORE__InputPort));
    const Node audio (lilv_new_uri (world, LV2_CORE__AudioPort));
    const Node control (lilv_new_uri (world, LV2_CORE__ControlPort));
    const Node atom (lilv_new_uri (world, LV2_ATOM__AtomPort));
    const Node reportsLatency (lilv_new_uri (world, LV2_CORE__reportsLatency));

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    controlValues.assign (numPorts, 0.0f);
    std::vector<float> defaults (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

    atomIn.assign (atomCapacity / sizeof (uint64_t), 0);
    atomOut.assign (atomCapacity / sizeof (uint64_t), 0);
    inL.resize (blockSize);
    inR.resize (blockSize);
    outL.resize (blockSize);
    outR.resize (blockSize);

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool isInput = lilv_port_is_a (plugin, port, input.get());

        if (lilv_port_is_a (plugin, port, audio.get()))
            (isInput ? audioInputs : audioOutputs).push_back (index);
        else if (lilv_port_is_a (plugin, port, atom.get()))
        {
            (isInput ? controlInPort : controlOutPort) = index;
            lilv_instance_connect_port (instance, index, isInput ? atomIn.data() : atomOut.data());
        }
        else if (lilv_port_is_a (plugin, port, control.get()))
        {
            if (lilv_port_has_property (plugin, port, reportsLatency.get()))
            {
                latencyPort = index;
                lilv_instance_connect_port (instance, index, &latencyValue);
            }
            else
            {
                controlValues[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                lilv_instance_connect_port (instance, index, &controlValues[index]);
            }
        }
    }

    const Node enabled (lilv_new_uri (world, LV2_CORE__enabled));
    if (const auto* port = lilv_plugin_get_port_by_designation (plugin, input.get(), enabled.get()))
        enabledPort = lilv_port_get_index (plugin, port);
}

void Lv2Plugin::resetAtomPorts()
{
    // The input sequence carries the pending patch:Set messages; the output sequence
    // announces its whole capacity, as the atom port's contract asks of a host.
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &urids.mapFeature);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), atomCapacity);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    for (const auto& [property, value] : pendingSets)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, property);
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }
    lv2_atom_forge_pop (&forge, &sequence);
    pendingSets.clear();

    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
    out->atom.type = urids.map (LV2_ATOM__Chunk);
    out->atom.size = static_cast<uint32_t> (atomCapacity - sizeof (LV2_Atom));
}

void Lv2Plugin::setParameter (const std::string& id, float plainValue)
{
    pendingSets.emplace_back (urids.map ((pluginUri + ":" + id).c_str()), plainValue);
}

void Lv2Plugin::setHostBypass (bool bypassed)
{
    if (enabledPort == noPort)
        throw std::logic_error ("the plug-in has no port designated lv2:enabled");
    controlValues[enabledPort] = bypassed ? 0.0f : 1.0f;
}

void Lv2Plugin::process (std::vector<float>& left, std::vector<float>& right)
{
    for (size_t start = 0; start < left.size(); start += blockSize)
    {
        const auto frames = static_cast<uint32_t> (std::min<size_t> (blockSize, left.size() - start));
        std::copy_n (left.begin() + static_cast<std::ptrdiff_t> (start), frames, inL.begin());
        std::copy_n (right.begin() + static_cast<std::ptrdiff_t> (start), frames, inR.begin());

        float* inputs[] = { inL.data(), inR.data() };
        float* outputs[] = { outL.data(), outR.data() };
        for (size_t c = 0; c < audioInputs.size() && c < 2; ++c)
            lilv_instance_connect_port (instance, audioInputs[c], inputs[c]);
        for (size_t c = 0; c < audioOutputs.size() && c < 2; ++c)
            lilv_instance_connect_port (instance, audioOutputs[c], outputs[c]);

        resetAtomPorts();
        lilv_instance_run (instance, frames);
        readAnnouncedValues();

        std::copy_n (outL.begin(), frames, left.begin() + static_cast<std::ptrdiff_t> (start));
        std::copy_n (outR.begin(), frames, right.begin() + static_cast<std::ptrdiff_t> (start));
    }
}

void Lv2Plugin::loadBundle (const std::string& bundlePath)
{
    const Node bundle (lilv_new_file_uri (world, nullptr, (bundlePath + "/").c_str()));
    lilv_world_load_bundle (world, bundle.get());
}

bool Lv2Plugin::loadFactoryPreset (const std::string& label)
{
    const Node presetClass (lilv_new_uri (world, LV2_PRESETS__Preset));
    const Node labelPredicate (lilv_new_uri (world, LILV_NS_RDFS "label"));
    auto* presets = lilv_plugin_get_related (plugin, presetClass.get());
    bool restored = false;
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (world, preset);
        const Node found (lilv_world_get (world, preset, labelPredicate.get(), nullptr));
        if (found == nullptr || label != lilv_node_as_string (found.get()))
            continue;

        if (auto* state = lilv_state_new_from_world (world, &urids.mapFeature, preset))
        {
            lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
            lilv_state_free (state);
            restored = true;
        }
        break;
    }
    lilv_nodes_free (presets);
    return restored;
}

std::map<std::string, float> Lv2Plugin::parameterValues()
{
    std::vector<float> left (blockSize), right (blockSize);
    process (left, right);

    auto values = expectedPresetValues ({ "defaults", "", {} });
    for (const auto& [id, value] : announcedValues)
        values[id] = value;
    return values;
}

void Lv2Plugin::readAnnouncedValues()
{
    if (controlOutPort == noPort)
        return;

    const auto object = urids.map (LV2_ATOM__Object), set = urids.map (LV2_PATCH__Set);
    const auto property = urids.map (LV2_PATCH__property), value = urids.map (LV2_PATCH__value);
    const auto uridType = urids.map (LV2_ATOM__URID), floatType = urids.map (LV2_ATOM__Float);
    const auto prefix = pluginUri + ":";

    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != object || reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype != set)
            continue;

        const LV2_Atom* key = nullptr;
        const LV2_Atom* number = nullptr;
        lv2_atom_object_get (reinterpret_cast<const LV2_Atom_Object*> (&event->body), property, &key, value, &number, 0);
        if (key == nullptr || number == nullptr || key->type != uridType || number->type != floatType)
            continue;

        const std::string uri (urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (key)->body));
        if (uri.rfind (prefix, 0) == 0)
            announcedValues[uri.substr (prefix.size())] = reinterpret_cast<const LV2_Atom_Float*> (number)->body;
    }
}
