#include "TestProcessor.h"
#include "plugin/ParameterTable.h"
#include "plugin/lv2/Lv2ParameterBridge.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    std::size_t rowOf (const char* id) { return static_cast<std::size_t> (ParameterTable::find (id) - ParameterTable::rows().data()); }

    // An LV2 host around one processor: control ports at their defaults, and the window's
    // writes and touches as the host receives them.
    struct Lv2Host
    {
        Lv2Host()
        {
            for (std::size_t row = 0; row < ports.size(); ++row)
            {
                ports[row] = ParameterTable::rows()[row].defaultValue;
                bridge.connect (row, &ports[row]);
            }
            bridge.readPorts();
            bridge.notifyHostChanges();
        }

        void openWindow()
        {
            bridge.attach ({ [this] (std::size_t row, float value) { writes.emplace_back (ParameterTable::rows()[row].id, value); },
                             [this] (std::size_t row, bool on) { touches.emplace_back (ParameterTable::rows()[row].id, on); } });
        }

        float& port (const char* id) { return ports[rowOf (id)]; }
        juce::RangedAudioParameter& parameter (const char* id) { return *processor.processor.apvts.getParameter (id); }
        float value (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }
        float treeValue (const char* id) { return processor.processor.apvts.getRawParameterValue (id)->load(); }
        void windowSets (const char* id, float value) { parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value)); }

        TestProcessor processor;
        std::array<float, ParameterTable::size> ports {};
        Lv2ParameterBridge bridge { processor.processor };
        std::vector<std::pair<std::string, float>> writes;
        std::vector<std::pair<std::string, bool>> touches;
    };

    using Writes = std::vector<std::pair<std::string, float>>;
}

// The host moves a control: the parameter takes it in the same run, without the tree's listeners
// (the audio thread must not lock); the tree and the window learn it on the message thread; and
// nothing travels back to the host, even for a value the parameter keeps rounded to its steps.
TEST (Lv2ParameterBridge, HostChangesReachTheParameterAndGoNowhereElse)
{
    Lv2Host host;
    host.openWindow();
    host.port ("x1") = 200.0f;
    host.port ("w1") = 50.4f;
    host.bridge.readPorts();
    EXPECT_EQ (host.value ("x1"), 200.0f);
    EXPECT_EQ (host.value ("w1"), 50.0f);
    EXPECT_EQ (host.treeValue ("x1"), 120.0f) << "the tree hears of it on the message thread";

    host.bridge.notifyHostChanges();
    EXPECT_EQ (host.treeValue ("x1"), 200.0f);
    EXPECT_EQ (host.treeValue ("w1"), 50.0f);

    host.bridge.hostValueChanged (rowOf ("x1"), 200.0f); // the host's port event of the same change
    host.bridge.hostValueChanged (rowOf ("x2"), 2000.0f);
    EXPECT_EQ (host.value ("x2"), 2000.0f);
    EXPECT_EQ (host.writes, Writes {});
}

// A drag in the window reaches the host as one touched gesture; the host's echoes of earlier
// steps do not pull the control back while the drag lasts, and once it ends the host's value
// holds again (here a host that ignored the drag, as one playing automation does).
TEST (Lv2ParameterBridge, WindowGesturesGoToTheHostAndSurviveItsEchoes)
{
    Lv2Host host;
    host.openWindow();
    host.parameter ("w2").beginChangeGesture();
    host.windowSets ("w2", 140.0f);
    host.port ("w2") = 140.0f;
    host.windowSets ("w2", 150.0f);
    host.bridge.readPorts(); // the host's echo of 140 arrives after the window moved on
    host.bridge.hostValueChanged (rowOf ("w2"), 140.0f);
    EXPECT_EQ (host.value ("w2"), 150.0f);
    host.parameter ("w2").endChangeGesture();

    EXPECT_EQ (host.writes, (Writes { { "w2", 140.0f }, { "w2", 150.0f } }));
    EXPECT_EQ (host.touches, (std::vector<std::pair<std::string, bool>> { { "w2", true }, { "w2", false } }));

    host.port ("w2") = 100.0f;
    host.bridge.readPorts();
    EXPECT_EQ (host.value ("w2"), 100.0f);
    host.bridge.notifyHostChanges();
    EXPECT_EQ (host.writes.size(), 2u);
}

// A project restores the plug-in's state and the host's ports together: the ports hold, also
// where the host moved one between saving and restoring.
TEST (Lv2ParameterBridge, PortsHoldOverARestoredState)
{
    Lv2Host host;
    host.port ("w1") = 30.0f;
    host.windowSets ("w1", 0.0f); // as a restore does
    host.bridge.readPortsAgain();
    host.bridge.readPorts();
    EXPECT_EQ (host.value ("w1"), 30.0f);
}

// A restored state of an earlier version, which stored no port values, stands against the
// ports' unchanged values, reaches the host once the window can tell it, and gives way to a
// moved port.
TEST (Lv2ParameterBridge, AnEarlierVersionsStateStandsUntilTheHostMovesAPort)
{
    Lv2Host host;
    host.windowSets ("w1", 0.0f); // as a restore does, with no window open
    host.bridge.keepRestoredValues();
    host.bridge.readPorts();
    EXPECT_EQ (host.value ("w1"), 0.0f);

    host.openWindow();
    host.bridge.sendValuesTheHostLacks();
    EXPECT_EQ (host.writes, (Writes { { "w1", 0.0f } }));

    host.port ("w1") = 50.0f;
    host.bridge.readPorts();
    EXPECT_EQ (host.value ("w1"), 50.0f);
}

// What the bridge sets on the audio thread is heard in that same block.
TEST (Lv2ParameterBridge, APortValueIsHeardInTheBlockThatReadsIt)
{
    Lv2Host host;
    host.processor.processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    host.port ("mono") = 1.0f;
    host.port ("phase") = 1.0f; // no latency, so the block's own samples come out
    host.bridge.readPorts();

    juce::Random random (3);
    std::vector<float> left (256), right (256);
    for (auto& s : left)
        s = random.nextFloat() - 0.5f;
    for (auto& s : right)
        s = random.nextFloat() - 0.5f;
    // Mono Check ramps in over 30 ms; by then both channels carry the same samples.
    for (int block = 0; block < 10; ++block)
        host.processor.processBlock (left.data(), right.data(), static_cast<int> (left.size()));
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR (left[i], right[i], 1.0e-6f) << i;
}
