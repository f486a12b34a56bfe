#include "Lv2Description.h"

#include <cstdio>
#include <iostream>

// Writes the LV2 bundle's description beside its shared object:
//   daredo-lv2-ttl BUNDLE URI BINARY NAME MAKER HOMEPAGE EMAIL VERSION
int main (int argc, char** argv)
{
    if (argc != 9)
    {
        std::cerr << "Usage: daredo-lv2-ttl BUNDLE URI BINARY NAME MAKER HOMEPAGE EMAIL VERSION\n";
        return 2;
    }

    Lv2Description::Identity identity { argv[2], argv[3], argv[4], argv[5], argv[6], argv[7] };
    // LV2 versions: major.minor.micro, of which the minor and micro numbers are declared.
    int major = 0;
    if (std::sscanf (argv[8], "%d.%d.%d", &major, &identity.minorVersion, &identity.microVersion) != 3)
    {
        std::cerr << "daredo-lv2-ttl: the version must read MAJOR.MINOR.MICRO, not " << argv[8] << "\n";
        return 2;
    }

    if (const auto error = Lv2Description (identity).write (argv[1]); ! error.empty())
    {
        std::cerr << "daredo-lv2-ttl: " << error << "\n";
        return 1;
    }
    return 0;
}
