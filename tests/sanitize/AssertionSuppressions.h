#pragma once

// Framework assertions that are the framework's own doing rather than a misuse by this plug-in or
// its tests, as the framework logs their place ("file:line"), one reason each. Every other
// assertion fails the test that trips it.
namespace assertionsuppressions
{
    inline constexpr const char* places[] = {
        // The framework's VST3 host wants restartComponent on its own message thread. On Linux a
        // framework plug-in whose window is not open has no host run loop to join, so it runs a
        // message thread of its own and reports a latency change to the host from there: every
        // framework plug-in hosted by the framework in one process meets this.
        "juce_VST3PluginFormat.cpp:3635",
    };
}
