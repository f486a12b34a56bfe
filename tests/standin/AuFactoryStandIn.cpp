// Audio Unit factory entry points, for platforms where the framework's Audio Unit wrapper
// does not exist. The record has the layout of the Audio Unit plug-in interface (open, close,
// lookup, reserved); opening constructs one processor through the plug-in entry and closing
// destroys it, as the real wrapper does. It lets the factory contract be built and tested
// on Linux.

#include "AuFactoryStandIn.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    constexpr QvAuStatus noErr = 0;
    constexpr QvAuStatus invalidState = -1;

    QvAuStatus openInstance (void* self, void*)
    {
        auto* instance = static_cast<QvAuStandInInstance*> (self);
        if (instance->processor != nullptr)
            return invalidState;
        instance->processor = createPluginFilter();
        return noErr;
    }

    QvAuStatus closeInstance (void* self)
    {
        auto* instance = static_cast<QvAuStandInInstance*> (self);
        delete static_cast<juce::AudioProcessor*> (instance->processor);
        delete instance;
        return noErr;
    }

    QvAuMethod lookup (QvAuSelector) { return nullptr; }

    void* makeFactoryRecord (const void*)
    {
        auto* instance = new QvAuStandInInstance {};
        instance->plugInInterface.Open = openInstance;
        instance->plugInInterface.Close = closeInstance;
        instance->plugInInterface.Lookup = lookup;
        instance->plugInInterface.reserved = nullptr;
        return instance;
    }
}

extern "C"
{
    __attribute__ ((visibility ("default"))) void* QV_StereoAUFactory (const void* description)
    {
        return makeFactoryRecord (description);
    }

    __attribute__ ((visibility ("default"))) void* JuceAUFactory (const void* description)
    {
        return makeFactoryRecord (description);
    }
}
