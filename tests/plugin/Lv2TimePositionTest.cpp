/*
 * Packs a transport message into an LV2 atom sequence, as a host would, and checks the position
 * read back from it. The fixture maps URIs to ids and forges the message, and the reader under
 * test gets the same map, so both sides agree on the ids. Time then moves only through advance,
 * which follows the speed last read.
 */
#include "plugin/lv2/Lv2TimePosition.h"

#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

#include <map>
#include <string>
#include <vector>

namespace
{
    // A host's URID map, and a control sequence holding one time:Position as hosts send it.
    struct TransportHost
    {
        static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& ids = *static_cast<std::map<std::string, LV2_URID>*> (handle);
            // Ids start at 1 because LV2 reserves 0 for a failed mapping. A URI seen before keeps
            // its first id, since emplace leaves an existing entry alone.
            return ids.emplace (uri, static_cast<LV2_URID> (ids.size() + 1)).first->second;
        }

        const LV2_Atom_Sequence& position (long frame, float speed, float bpm)
        {
            lv2_atom_forge_init (&forge, &mapFeature);
            // Each call writes from the start of the same buffer, so a returned sequence holds
            // only until the next call. The uint64_t elements give the 8-byte alignment atoms
            // need.
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (buffer.data()), buffer.size() * sizeof (uint64_t));
            LV2_Atom_Forge_Frame sequence, object;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, map (&ids, LV2_TIME__Position));
            lv2_atom_forge_key (&forge, map (&ids, LV2_TIME__frame));
            lv2_atom_forge_long (&forge, frame);
            lv2_atom_forge_key (&forge, map (&ids, LV2_TIME__speed));
            lv2_atom_forge_float (&forge, speed);
            lv2_atom_forge_key (&forge, map (&ids, LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float (&forge, bpm);
            lv2_atom_forge_pop (&forge, &object);
            lv2_atom_forge_pop (&forge, &sequence);
            return *reinterpret_cast<const LV2_Atom_Sequence*> (buffer.data());
        }

        std::map<std::string, LV2_URID> ids;
        // Holds the address of ids, so a copied host would still map through the original's table.
        LV2_URID_Map mapFeature { &ids, map };
        LV2_Atom_Forge forge {};
        std::vector<uint64_t> buffer = std::vector<uint64_t> (256);
    };
}

// The play head reads the host's position, moves on with the blocks while the transport rolls,
// stands while it is stopped, and knows nothing before the host told it anything.
TEST (Lv2TimePosition, FollowsTheHostsTransportBetweenItsMessages)
{
    TransportHost host;
    Lv2TimePosition position (host.mapFeature);
    position.setSampleRate (48000.0);
    EXPECT_FALSE (position.getPosition().hasValue());

    position.read (host.position (96000, 1.0f, 120.0f));
    auto info = position.getPosition();
    ASSERT_TRUE (info.hasValue());
    EXPECT_TRUE (info->getIsPlaying());
    EXPECT_EQ (*info->getTimeInSamples(), 96000);
    EXPECT_DOUBLE_EQ (*info->getTimeInSeconds(), 2.0);
    EXPECT_DOUBLE_EQ (*info->getBpm(), 120.0);

    position.advance (512);
    position.advance (512);
    // 96000 + 2 * 512 = 97024 at speed 1.
    EXPECT_EQ (*position.getPosition()->getTimeInSamples(), 97024);

    // A jump back, stopped there.
    position.read (host.position (4800, 0.0f, 120.0f));
    position.advance (512);
    info = position.getPosition();
    EXPECT_FALSE (info->getIsPlaying());
    EXPECT_EQ (*info->getTimeInSamples(), 4800);
}
