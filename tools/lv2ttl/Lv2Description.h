#pragma once

#include <string>

// The LV2 bundle's description, written from the parameter table and the port layout at build
// time: manifest.ttl (what the bundle holds), dsp.ttl (the plug-in and its ports) and ui.ttl (its
// window). Every parameter is a control input port that the host owns, with its range, default,
// unit and properties, so that any LV2 host shows, automates and stores it.
class Lv2Description
{
public:
    struct Identity
    {
        std::string uri;
        std::string binary; // the shared object's file name inside the bundle
        std::string name, maker, homepage, email;
        int minorVersion = 0, microVersion = 0;
    };

    explicit Lv2Description (Identity identity);

    std::string manifest() const;
    std::string plugin() const;
    std::string ui() const;

    // Writes the three files into `bundle`, an existing folder; empty when all went well,
    // else what failed.
    std::string write (const std::string& bundle) const;

private:
    std::string controlPorts() const;

    Identity identity;
};
