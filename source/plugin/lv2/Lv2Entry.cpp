/*
 * Answers an LV2 host's request for descriptors with static tables of C callbacks, which turn the
 * opaque handle back into an object and forward the call. The host holds what instantiation
 * returns until it calls cleanup, which deletes it. The window builds on the plug-in: it reaches
 * the running instance through the instance-access feature, so both must live in one process.
 */
#include "Lv2Ports.h"
#include "Lv2UiInstance.h"

#include <lv2/core/lv2_util.h>
#include <lv2/instance-access/instance-access.h>

#include <cstring>
#include <string>

// The two entry points an LV2 host looks up in the bundle's shared object: the plug-in and
// its window. Everything else in the object stays hidden.
namespace
{
    // The descriptors keep c_str() pointers into these two strings, so they must not change while
    // the library is loaded. uiUri is built from pluginUri and has to follow it.
    const std::string pluginUri = JucePlugin_LV2URI;
    const std::string uiUri = pluginUri + Lv2Ports::uiSuffix;

    // The handle must be the pointer that instantiation gave the host; the cast only restores its
    // type.
    Lv2PluginInstance& pluginOf (LV2_Handle handle) { return *static_cast<Lv2PluginInstance*> (handle); }
    Lv2UiInstance& uiOf (LV2UI_Handle handle) { return *static_cast<Lv2UiInstance*> (handle); }

    const void* pluginExtension (const char* uri)
    {
        // The lambdas capture nothing, so they convert to C function pointers. The table is static
        // because the host uses the address after this call returns.
        static const LV2_State_Interface state {
            [] (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
                return pluginOf (h).save (store, handle);
            },
            [] (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
                return pluginOf (h).restore (retrieve, handle);
            },
        };
        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
    }

    const void* uiExtension (const char* uri)
    {
        static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle ui) {
            uiOf (ui).idle();
            // Zero tells the host to go on calling idle.
            return 0;
        } };
        // The handle field is null: the host passes the window's own handle as the first argument,
        // which is what uiOf needs.
        static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle ui, int width, int height) {
                                              return uiOf (ui).hostResized (width, height);
                                          } };
        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idle;
        if (std::strcmp (uri, LV2_UI__resize) == 0)
            return &resize;
        return nullptr;
    }
}

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    static const LV2_Descriptor descriptor {
        pluginUri.c_str(),
        [] (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) -> LV2_Handle {
            // release() hands the instance over to the host, and the delete in the cleanup
            // callback below ends its life.
            return Lv2PluginInstance::create (rate, features).release();
        },
        [] (LV2_Handle h, uint32_t port, void* data) { pluginOf (h).connect (port, data); },
        [] (LV2_Handle h) { pluginOf (h).activate(); },
        [] (LV2_Handle h, uint32_t frames) { pluginOf (h).run (frames); },
        [] (LV2_Handle) {},
        [] (LV2_Handle h) { delete &pluginOf (h); },
        pluginExtension,
    };
    // A host counts up from 0 until it gets nullptr, so it finds one plug-in here.
    return index == 0 ? &descriptor : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const LV2UI_Descriptor descriptor {
        uiUri.c_str(),
        [] (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
            LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle {
            // The window needs the processor (instance access) and a host window to live in.
            auto* plugin = static_cast<Lv2PluginInstance*> (lv2_features_data (features, LV2_INSTANCE_ACCESS_URI));
            auto* parent = lv2_features_data (features, LV2_UI__parent);
            // nullptr tells the host that no window was made. Resize and touch are optional:
            // without them the matching pointers in Host are null.
            if (plugin == nullptr || parent == nullptr || write == nullptr)
                return nullptr;

            // Made before the window: the host's thread becomes the message thread.
            const juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
            Lv2UiInstance::Host host { write, controller, static_cast<const LV2UI_Resize*> (lv2_features_data (features, LV2_UI__resize)),
                                       static_cast<const LV2UI_Touch*> (lv2_features_data (features, LV2_UI__touch)) };
            auto* ui = new Lv2UiInstance (*plugin, parent, host);
            *widget = ui->widget();
            return ui;
        },
        [] (LV2UI_Handle ui) {
            // The loop is shared by reference count. This local is released only after the delete,
            // so the loop exists for as long as the window is being taken down.
            const juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
            delete &uiOf (ui);
        },
        [] (LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
            uiOf (ui).portEvent (port, size, format, buffer);
        },
        uiExtension,
    };
    return index == 0 ? &descriptor : nullptr;
}
