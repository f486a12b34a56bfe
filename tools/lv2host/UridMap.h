#pragma once

#include <lv2/urid/urid.h>

#include <deque>
#include <string>
#include <unordered_map>

// The host side of the URID feature: a two-way table of URIs and small integers.
class UridMap
{
public:
    UridMap();

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map mapFeature;
    LV2_URID_Unmap unmapFeature;

private:
    std::unordered_map<std::string, LV2_URID> ids;
    std::deque<std::string> uris; // a deque keeps every c_str() handed out valid
};
