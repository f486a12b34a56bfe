#pragma once

// The Audio Unit plug-in interface record, as the component manager sees it.

#include <cstdint>

extern "C"
{
    using QvAuStatus = std::int32_t;
    using QvAuSelector = std::int16_t;
    using QvAuMethod = void (*)();

    struct QvAuPlugInInterface
    {
        QvAuStatus (*Open) (void* self, void* componentInstance);
        QvAuStatus (*Close) (void* self);
        QvAuMethod (*Lookup) (QvAuSelector selector);
        void* reserved;
    };

    // The record a factory returns: the interface first, so the host can use it as one.
    struct QvAuStandInInstance
    {
        QvAuPlugInInterface plugInInterface;
        void* processor;
    };

    using QvAuFactory = void* (*) (const void* componentDescription);
}
