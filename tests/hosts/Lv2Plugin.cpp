/*
 * Plays the part of an LV2 host for the shared tests, on top of one lilv instance. Audio passes in
 * blocks through four fixed buffers that are connected once, at construction. Presets and saved
 * projects both become a LilvState and go through restore(), which sets the host's controls and
 * hands the plug-in its state. Symbols, labels and values are looked up in the instance's own
 * world, so a presets bundle must be loaded with loadBundle() before its presets can be found.
 */
#include "Lv2Plugin.h"

#include "LilvNode.h"

#include <lv2/atom/util.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <stdexcept>

// The plug-in keeps the raw addresses of these buffers, so they get their full size here and must
// not be resized afterwards. If instantiation fails nothing is connected, and callers have to
// check loaded() before processing.
Lv2Plugin::Lv2Plugin (const std::string& bundlePath, const std::string& uri)
    : pluginUri (uri), host (bundlePath, uri, sampleRate, blockSize),
      inL (blockSize), inR (blockSize), outL (blockSize), outR (blockSize)
{
    if (host.instantiate())
        host.connectAudio (inL.data(), inR.data(), outL.data(), outR.data());
}

std::string Lv2Plugin::name() const
{
    const LilvNodePtr node (lilv_plugin_get_name (host.lilvPlugin()));
    return node != nullptr ? lilv_node_as_string (node.get()) : "";
}

// Keeps the ports that are both input and control, in the order of their index, which leaves out
// audio ports and the latency output.
std::vector<std::string> Lv2Plugin::controlInputs() const
{
    std::vector<std::string> result;
    const LilvNodePtr input (lilv_new_uri (host.world(), LV2_CORE__InputPort));
    const LilvNodePtr control (lilv_new_uri (host.world(), LV2_CORE__ControlPort));
    const auto* plugin = host.lilvPlugin();
    for (uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        if (lilv_port_is_a (plugin, port, input.get()) && lilv_port_is_a (plugin, port, control.get()))
            result.emplace_back (lilv_node_as_string (lilv_port_get_symbol (plugin, port)));
    }
    return result;
}

// The right channel must be at least as long as the left, whose length sets the number of blocks.
// The last block may be short: 102144 frames make 199 full blocks and one of 256.
void Lv2Plugin::process (std::vector<float>& left, std::vector<float>& right)
{
    for (size_t start = 0; start < left.size(); start += blockSize)
    {
        const auto frames = static_cast<uint32_t> (std::min<size_t> (blockSize, left.size() - start));
        std::copy_n (left.begin() + static_cast<std::ptrdiff_t> (start), frames, inL.begin());
        std::copy_n (right.begin() + static_cast<std::ptrdiff_t> (start), frames, inR.begin());

        host.run (frames);

        std::copy_n (outL.begin(), frames, left.begin() + static_cast<std::ptrdiff_t> (start));
        std::copy_n (outR.begin(), frames, right.begin() + static_cast<std::ptrdiff_t> (start));
    }
}

void Lv2Plugin::loadBundle (const std::string& bundlePath)
{
    const LilvNodePtr bundle (lilv_new_file_uri (host.world(), nullptr, (bundlePath + "/").c_str()));
    lilv_world_load_bundle (host.world(), bundle.get());
}

// Stops at the first preset with this label. If lilv cannot build a state from it the result is
// false, just as when no label matches.
bool Lv2Plugin::loadFactoryPreset (const std::string& label)
{
    auto* world = host.world();
    const LilvNodePtr presetClass (lilv_new_uri (world, LV2_PRESETS__Preset));
    const LilvNodePtr labelPredicate (lilv_new_uri (world, LILV_NS_RDFS "label"));
    auto* presets = lilv_plugin_get_related (host.lilvPlugin(), presetClass.get());
    bool restored = false;
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (world, preset);
        const LilvNodePtr found (lilv_world_get (world, preset, labelPredicate.get(), nullptr));
        if (found == nullptr || label != lilv_node_as_string (found.get()))
            continue;

        if (auto* state = lilv_state_new_from_world (world, &host.urids().mapFeature, preset))
        {
            // Hands over ownership: restore() frees the state, so it must not be used or freed
            // here.
            restore (state);
            restored = true;
        }
        break;
    }
    lilv_nodes_free (presets);
    return restored;
}

std::string Lv2Plugin::saveState (bool withPortValues)
{
    // Hosts keep every control input's value beside the plug-in's own state.
    const LilvGetPortValueFunc portValue = [] (const char* symbol, void* self, uint32_t* size, uint32_t* type) -> const void* {
        auto& plugin = *static_cast<Lv2Plugin*> (self);
        // lilv gets a pointer to the value, so it has to outlive this call. The next call on the
        // same thread overwrites it.
        static thread_local float value;
        try
        {
            value = plugin.host.control (symbol);
        }
        catch (const std::invalid_argument&)
        {
            // A null value leaves this port out of the state, and catching here keeps the
            // exception from passing through lilv's C code.
            return nullptr;
        }
        *size = sizeof (float);
        *type = plugin.host.urids().map (LV2_ATOM__Float);
        return &value;
    };

    auto& urids = host.urids();
    // Without a getter lilv stores no port values, and the text then holds only what the plug-in
    // saves itself.
    auto* state = lilv_state_new_from_instance (host.lilvPlugin(), host.lilvInstance(), &urids.mapFeature, nullptr, nullptr,
                                                nullptr, nullptr, withPortValues ? portValue : nullptr, this, 0, host.features());
    if (state == nullptr)
        return {};
    // The text is allocated by lilv, so it is copied and then released with lilv_free.
    char* text = lilv_state_to_string (host.world(), &urids.mapFeature, &urids.unmapFeature, state, "urn:daredo:saved", nullptr);
    std::string result (text != nullptr ? text : "");
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

// False means that lilv could not read the text. True does not say that the plug-in accepted the
// content, which a test has to check by comparing states.
bool Lv2Plugin::restoreState (const std::string& text)
{
    auto* state = lilv_state_new_from_string (host.world(), &host.urids().mapFeature, text.c_str());
    if (state == nullptr)
        return false;
    restore (state);
    return true;
}

// Takes ownership of the state and frees it at the end.
void Lv2Plugin::restore (LilvState* state)
{
    // The host sets the stored port values on its controls, then hands the plug-in its state.
    const LilvSetPortValueFunc setPort = [] (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type) {
        auto& plugin = *static_cast<Lv2Plugin*> (self);
        // A value of another size or type is passed over, and the control keeps what it had.
        if (size == sizeof (float) && type == plugin.host.urids().map (LV2_ATOM__Float))
            plugin.host.setControl (symbol, *static_cast<const float*> (value));
    };
    lilv_state_restore (state, host.lilvInstance(), setPort, this, 0, host.features());
    lilv_state_free (state);
}

// Reads the values held on the host's side, so a state without port values leaves them as they
// were even when the plug-in takes it.
std::map<std::string, float> Lv2Plugin::parameterValues()
{
    std::map<std::string, float> values;
    for (const auto& symbol : controlInputs())
        values[symbol] = host.control (symbol);
    // The host's own bypass and freewheeling are not parameters.
    values.erase ("enabled");
    values.erase ("freeWheeling");
    return values;
}
