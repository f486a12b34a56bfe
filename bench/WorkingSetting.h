#pragma once

#include "dsp/StereoImager.h"

// The setting the comparison with other plug-ins runs in: the lowest band mono, the top two
// widened, stereoize on, everything else as a new instance has it.
inline StereoImager::Settings workingSettings (bool linear)
{
    StereoImager::Settings settings;
    settings.width[0] = 0.0f;
    settings.width[2] = 130.0f;
    settings.width[3] = 160.0f;
    settings.stereoize = 30.0f;
    settings.linearPhase = linear;
    return settings;
}
