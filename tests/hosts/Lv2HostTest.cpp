#include "Lv2Plugin.h"

#include <gtest/gtest.h>

#include <algorithm>

// The bundle built by this tree, loaded through lilv as Linux LV2 hosts load it.
std::unique_ptr<HostedPlugin> loadHostedPlugin()
{
    auto plugin = std::make_unique<Lv2Plugin> (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    if (! plugin->loaded())
        return nullptr;
    return plugin;
}

TEST (Lv2Bundle, DescribesThePlugInAsHostsListIt)
{
    Lv2Plugin plugin (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (plugin.loaded());
    EXPECT_EQ (plugin.name(), "QV Daredo");
    EXPECT_TRUE (plugin.hasLatencyPort());

    const auto parameters = plugin.writableParameters();
    EXPECT_EQ (parameters.size(), 21u);
    for (const char* id : { "bypass", "w1", "x3", "stereoize", "phase", "mono" })
        EXPECT_NE (std::find (parameters.begin(), parameters.end(), std::string (DAREDO_LV2_URI) + ":" + id), parameters.end()) << id;
}
