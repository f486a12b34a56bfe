/*
 * Turns one slot string into its parts, choosing the kind by how the string begins. Whatever fits
 * no special form, an empty string included, is read as a parameter slot, and that reading peels
 * off brackets, marker and status link in a fixed order.
 */
#include "Slot.h"

namespace qv
{
    namespace
    {
        Slot parseParameter (const juce::String& slot)
        {
            Slot s;
            s.kind = Slot::Kind::parameter;
            s.closesGroup = slot.endsWithChar (']');

            // Each step shortens rest for the next: "[=cut>on]" becomes "=cut>on", then marker '='
            // with "cut>on", then paramId "cut" and statusId "on".
            auto rest = slot;
            if (rest.startsWithChar ('['))
            {
                s.opensGroup = true;
                rest = rest.substring (1);
            }
            if (s.closesGroup && rest.endsWithChar (']'))
                rest = rest.dropLastCharacters (1);

            // An empty rest, as a lone "[" leaves it, gives the terminating zero here and matches
            // no marker.
            const auto first = rest[0];
            if (first == '=' || first == '~' || first == '|' || first == '?')
            {
                s.marker = first;
                rest = rest.substring (1);
            }

            const int link = rest.indexOfChar ('>');
            s.paramId = link < 0 ? rest : rest.substring (0, link);
            s.statusId = link < 0 ? juce::String() : rest.substring (link + 1);
            return s;
        }
    }

    Slot Slot::parse (const juce::String& slot)
    {
        Slot s;
        if (slot.startsWithChar ('#'))
        {
            s.kind = Kind::section;
            s.text = slot.substring (1);
        }
        else if (slot.startsWithChar ('!'))
        {
            s.kind = Kind::power;
            s.paramId = slot.substring (1);
        }
        else if (slot == "_")
        {
            s.kind = Kind::spacer;
        }
        else if (slot.startsWithChar ('*'))
        {
            s.kind = Kind::reset;
            const auto rest = slot.substring (1);
            const int colon = rest.indexOfChar (':');
            s.text = colon < 0 ? rest : rest.substring (0, colon);
            if (colon >= 0)
                s.resets.addTokens (rest.substring (colon + 1), ",", "");
        }
        else
        {
            s = parseParameter (slot);
        }
        return s;
    }

    bool Slot::takesCell (const juce::String& slot)
    {
        // An empty string takes a cell too, in line with parse, which makes it a parameter slot.
        return ! slot.startsWithChar ('#') && ! slot.startsWithChar ('!');
    }
}
