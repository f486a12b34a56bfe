#pragma once

#include <lilv/lilv.h>

#include <memory>

// A lilv node the host made, freed when it goes out of scope.
struct LilvNodeDeleter
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};
using LilvNodePtr = std::unique_ptr<LilvNode, LilvNodeDeleter>;
