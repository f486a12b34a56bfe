#include "Lv2Plugin.h"

#include "LilvNode.h"

#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>

#include <algorithm>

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

std::vector<std::string> Lv2Plugin::writableParameters() const
{
    std::vector<std::string> result;
    const LilvNodePtr writable (lilv_new_uri (host.world(), LV2_PATCH__writable));
    if (auto* nodes = lilv_plugin_get_value (host.lilvPlugin(), writable.get()))
    {
        LILV_FOREACH (nodes, i, nodes)
        result.emplace_back (lilv_node_as_uri (lilv_nodes_get (nodes, i)));
        lilv_nodes_free (nodes);
    }
    return result;
}

void Lv2Plugin::setParameter (const std::string& id, float plainValue)
{
    host.setProperty (host.urids().map ((pluginUri + ":" + id).c_str()), plainValue);
}

void Lv2Plugin::process (std::vector<float>& left, std::vector<float>& right)
{
    for (size_t start = 0; start < left.size(); start += blockSize)
    {
        const auto frames = static_cast<uint32_t> (std::min<size_t> (blockSize, left.size() - start));
        std::copy_n (left.begin() + static_cast<std::ptrdiff_t> (start), frames, inL.begin());
        std::copy_n (right.begin() + static_cast<std::ptrdiff_t> (start), frames, inR.begin());

        host.run (frames);
        readAnnouncedValues();

        std::copy_n (outL.begin(), frames, left.begin() + static_cast<std::ptrdiff_t> (start));
        std::copy_n (outR.begin(), frames, right.begin() + static_cast<std::ptrdiff_t> (start));
    }
}

void Lv2Plugin::loadBundle (const std::string& bundlePath)
{
    const LilvNodePtr bundle (lilv_new_file_uri (host.world(), nullptr, (bundlePath + "/").c_str()));
    lilv_world_load_bundle (host.world(), bundle.get());
}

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
            lilv_state_restore (state, host.lilvInstance(), nullptr, nullptr, 0, host.features());
            lilv_state_free (state);
            restored = true;
        }
        break;
    }
    lilv_nodes_free (presets);
    return restored;
}

std::string Lv2Plugin::saveState()
{
    auto& urids = host.urids();
    auto* state = lilv_state_new_from_instance (host.lilvPlugin(), host.lilvInstance(), &urids.mapFeature, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr, 0, host.features());
    if (state == nullptr)
        return {};
    char* text = lilv_state_to_string (host.world(), &urids.mapFeature, &urids.unmapFeature, state, "urn:daredo:saved", nullptr);
    std::string result (text != nullptr ? text : "");
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

bool Lv2Plugin::restoreState (const std::string& text)
{
    auto* state = lilv_state_new_from_string (host.world(), &host.urids().mapFeature, text.c_str());
    if (state == nullptr)
        return false;
    lilv_state_restore (state, host.lilvInstance(), nullptr, nullptr, 0, host.features());
    lilv_state_free (state);
    return true;
}

std::map<std::string, float> Lv2Plugin::parameterValues()
{
    std::vector<float> left (blockSize), right (blockSize);
    process (left, right);
    return announcedValues;
}

void Lv2Plugin::readAnnouncedValues()
{
    lastBlockAnnounced.clear();
    const auto* sequence = host.output();
    if (sequence == nullptr)
        return;

    auto& urids = host.urids();
    const auto object = urids.map (LV2_ATOM__Object), set = urids.map (LV2_PATCH__Set);
    const auto property = urids.map (LV2_PATCH__property), value = urids.map (LV2_PATCH__value);
    const auto uridType = urids.map (LV2_ATOM__URID), floatType = urids.map (LV2_ATOM__Float);
    const auto prefix = pluginUri + ":";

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
        {
            const auto announced = reinterpret_cast<const LV2_Atom_Float*> (number)->body;
            lastBlockAnnounced.emplace_back (uri.substr (prefix.size()), announced);
            announcedValues[lastBlockAnnounced.back().first] = announced;
        }
    }
}
