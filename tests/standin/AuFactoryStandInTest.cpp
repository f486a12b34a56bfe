#include "AuFactoryStandIn.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>

namespace
{
    struct Library
    {
        // RTLD_NOW resolves function symbols at load, so a missing one fails here and not halfway
        // through the test. RTLD_LOCAL keeps the library's symbols from serving later loads.
        Library() : handle (dlopen (DAREDO_AU_STANDIN_PATH, RTLD_NOW | RTLD_LOCAL)) {}
        ~Library()
        {
            if (handle != nullptr)
                dlclose (handle);
        }
        Library (const Library&) = delete;
        Library& operator= (const Library&) = delete;

        QvAuFactory factory (const char* name) const
        {
            return reinterpret_cast<QvAuFactory> (dlsym (handle, name));
        }

        void* handle;
    };
}

TEST (AudioUnitFactory, BothEntryPointsOpenAndCloseAProcessor)
{
    Library library;
    ASSERT_NE (library.handle, nullptr) << dlerror();

    for (auto name : { "QV_StereoAUFactory", "JuceAUFactory" })
    {
        SCOPED_TRACE (name);
        const auto factory = library.factory (name);
        ASSERT_NE (factory, nullptr);

        auto* record = static_cast<QvAuStandInInstance*> (factory (nullptr));
        ASSERT_NE (record, nullptr);
        ASSERT_NE (record->plugInInterface.Open, nullptr);
        ASSERT_NE (record->plugInInterface.Close, nullptr);
        ASSERT_NE (record->plugInInterface.Lookup, nullptr);
        EXPECT_EQ (record->processor, nullptr);

        EXPECT_EQ (record->plugInInterface.Open (record, nullptr), 0);
        ASSERT_NE (record->processor, nullptr) << "opening constructs one processor";
        auto* processor = static_cast<juce::AudioProcessor*> (record->processor);
        EXPECT_EQ (processor->getName(), "QV Daredo");
        EXPECT_EQ (processor->getParameters().size(), 21);
        EXPECT_NE (record->plugInInterface.Open (record, nullptr), 0) << "a second open is refused";
        EXPECT_EQ (record->plugInInterface.Lookup (1), nullptr);
        // Close deletes both the processor and the record, so neither pointer may be used after
        // it.
        EXPECT_EQ (record->plugInInterface.Close (record), 0);
    }
}
