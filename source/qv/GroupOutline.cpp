#include "GroupOutline.h"

namespace qv
{
    namespace
    {
        // Editor position of the grid's top-left corner, less the 3 px the outline sits inside its cells.
        constexpr int leftInset = 193;
        constexpr int topInset = 47;
        constexpr float corner = 8.0f;
    }

    juce::Path GroupOutline::path() const
    {
        const auto x0 = (float) (firstX + leftInset);
        const auto y0 = (float) (firstY + topInset);
        const auto x1 = x0 + (float) (lastX - firstX + 98);
        const auto y1 = y0 + (float) (firstHeight + 10);

        juce::Path p;
        if (! knobWithSwitches)
        {
            p.addRoundedRectangle (x0, y0, x1 - x0, y1 - y0, corner);
            return p;
        }

        // Full height around the knob's column, then S-shaped flanks narrow it to the band of switches.
        const float cy = (float) (firstY + 66) + (float) (firstHeight - 18) * 0.5f;
        const float top = cy - 46.0f;
        const float bottom = cy + 26.0f;
        const auto xa = (float) (firstX + 286);
        const auto xm = (float) (firstX + 306);
        const auto xb = (float) (firstX + 326);

        p.startNewSubPath (x0 + corner, y0);
        p.lineTo (xa, y0);
        p.cubicTo (xm, y0, xm, top, xb, top);
        p.lineTo (x1 - corner, top);
        p.quadraticTo (x1, top, x1, top + corner);
        p.lineTo (x1, bottom - corner);
        p.quadraticTo (x1, bottom, x1 - corner, bottom);
        p.lineTo (xb, bottom);
        p.cubicTo (xm, bottom, xm, y1, xa, y1);
        p.lineTo (x0 + corner, y1);
        p.quadraticTo (x0, y1, x0, y1 - corner);
        p.lineTo (x0, y0 + corner);
        p.quadraticTo (x0, y0, x0 + corner, y0);
        p.closeSubPath();
        return p;
    }
}
