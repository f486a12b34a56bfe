/*
 * Supplies loadHostedPlugin and checks the built VST3 bundle through JUCE's hosting: its parameter
 * list, a state round trip and its window. Each fixture test loads an instance of its own, and
 * SetUp ends the test with the load error before a null instance can be dereferenced. Parameters
 * are reached by position, so expectedParameters must keep the order in which the bundle lists
 * them.
 */
#include "ExpectedParameters.h"
#include "MessagePump.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

std::unique_ptr<HostedPlugin> loadHostedPlugin()
{
    auto plugin = std::make_unique<Vst3Plugin> (DAREDO_VST3_BUNDLE);
    if (plugin->instance() == nullptr)
        return nullptr;
    return plugin;
}

namespace
{
    class Vst3Bundle : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_NE (plugin.instance(), nullptr) << plugin.loadError(); }

        Vst3Plugin plugin { DAREDO_VST3_BUNDLE };
    };
}

TEST_F (Vst3Bundle, ListsTheParametersInOrderWithNamesDefaultsAndTexts)
{
    EXPECT_EQ (plugin.instance()->getName(), "QV Daredo");

    const auto& parameters = plugin.instance()->getParameters();
    // The VST3 wrapper adds its own host bypass after the plug-in's parameters.
    ASSERT_EQ (parameters.size(), static_cast<int> (expectedParameters.size()) + 1);

    // The loop stops at the end of the table, so the extra bypass parameter is counted above but
    // not compared.
    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* parameter = parameters[static_cast<int> (i)];
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (parameter->getName (64), expected.name);
        // A fresh instance must already show the default; the next check converts the declared
        // default itself, which could differ from the starting value.
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), expected.defaultText);
        EXPECT_EQ (parameter->getLabel(), expected.unit);
    }

    auto* output = parameters[Vst3Plugin::indexOf ("out")];
    // The setter takes a normalised 0 to 1 value, so the plain -6 goes through the parameter's own
    // text conversion first.
    output->setValueNotifyingHost (output->getValueForText ("-6"));
    EXPECT_EQ (output->getCurrentValueAsText(), "-6.0");

    auto* phase = parameters[Vst3Plugin::indexOf ("phase")];
    phase->setValueNotifyingHost (1.0f);
    EXPECT_EQ (phase->getCurrentValueAsText(), "Minimum");
}

TEST_F (Vst3Bundle, StateSavedByOneInstanceRestoresInAnother)
{
    plugin.setParameter ("w2", 150.0f);
    plugin.setParameter ("x1", 200.0f);
    plugin.setParameter ("phase", 1.0f);
    plugin.setParameter ("out", -3.5f);
    juce::MemoryBlock state;
    plugin.instance()->getStateInformation (state);

    Vst3Plugin other (DAREDO_VST3_BUNDLE);
    ASSERT_NE (other.instance(), nullptr);
    other.instance()->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    const auto& saved = plugin.instance()->getParameters();
    const auto& restored = other.instance()->getParameters();
    for (size_t i = 0; i < expectedParameters.size(); ++i)
        EXPECT_EQ (restored[static_cast<int> (i)]->getCurrentValueAsText(), saved[static_cast<int> (i)]->getCurrentValueAsText())
            << expectedParameters[i].id;
    // Two instances that had both ignored the changes would agree above; the literal 150 rules
    // that out.
    EXPECT_EQ (restored[Vst3Plugin::indexOf ("w2")]->getCurrentValueAsText(), "150");
}

TEST_F (Vst3Bundle, EditorOpensAtFullWindowSizeAndCloses)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.instance()->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    MessagePump::run (100);
    EXPECT_EQ (editor->getWidth(), 988);
    EXPECT_EQ (editor->getHeight(), 586);

    // The processor keeps a pointer to its active editor, so it must be told before the editor is
    // destroyed.
    plugin.instance()->editorBeingDeleted (editor.get());
    editor.reset();
    MessagePump::run (50);
}
