/*
 * Builds the Turtle files of an LV2 bundle as text: a manifest, a description of the plug-in with
 * its ports, and one of its window. write() calls the three builders and stores each result in the
 * bundle directory. Port numbers come from Lv2Ports and parameter ranges from ParameterTable, so
 * the text follows those tables. The pieces are joined by hand, so each must end with the
 * punctuation the next one counts on.
 */
#include "Lv2Description.h"

#include "plugin/lv2/Lv2Ports.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
    // Put whole at the head of all three files, because a Turtle prefix holds only in the document
    // that declares it. A file may declare prefixes it has no use for.
    const char* prefixes = "@prefix atom:   <http://lv2plug.in/ns/ext/atom#> .\n"
                           "@prefix bufs:   <http://lv2plug.in/ns/ext/buf-size#> .\n"
                           "@prefix doap:   <http://usefulinc.com/ns/doap#> .\n"
                           "@prefix foaf:   <http://xmlns.com/foaf/0.1/> .\n"
                           "@prefix lv2:    <http://lv2plug.in/ns/lv2core#> .\n"
                           "@prefix opts:   <http://lv2plug.in/ns/ext/options#> .\n"
                           "@prefix pg:     <http://lv2plug.in/ns/ext/port-groups#> .\n"
                           "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                           "@prefix rdf:    <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                           "@prefix rdfs:   <http://www.w3.org/2000/01/rdf-schema#> .\n"
                           "@prefix state:  <http://lv2plug.in/ns/ext/state#> .\n"
                           "@prefix time:   <http://lv2plug.in/ns/ext/time#> .\n"
                           "@prefix ui:     <http://lv2plug.in/ns/extensions/ui#> .\n"
                           "@prefix units:  <http://lv2plug.in/ns/extensions/units#> .\n"
                           "@prefix urid:   <http://lv2plug.in/ns/ext/urid#> .\n\n";

    // Written as a full IRI, brackets included, since none of the prefixes above covers it.
    const char* instanceAccess = "<http://lv2plug.in/ns/ext/instance-access>";

    // Turtle's decimal form, which always has a point: 120.0, -0.5.
    std::string decimal (float value)
    {
        char text[32];
        // Whole values take a fixed decimal because %g would print 120 without a point, which
        // Turtle reads as an integer. The rest get nine significant digits, enough to tell any two
        // floats apart: 0.1f becomes 0.100000001.
        if (value == std::floor (value))
            std::snprintf (text, sizeof (text), "%.1f", static_cast<double> (value));
        else
            std::snprintf (text, sizeof (text), "%.9g", static_cast<double> (value));
        return text;
    }

    // Turtle ends a string at the first bare quote, so quotes and backslashes get a backslash
    // before them: a name such as 6" Wide is written as "6\" Wide".
    std::string quoted (const std::string& text)
    {
        std::string result = "\"";
        for (char c : text)
        {
            if (c == '"' || c == '\\')
                result += '\\';
            result += c;
        }
        return result + "\"";
    }

    // A relative IRI for a file name, spaces and all.
    std::string fileReference (const std::string& name)
    {
        // My Plug.so becomes <My%20Plug.so>, which a reader resolves against the place of the
        // Turtle file, hence inside the bundle.
        std::string result = "<";
        for (char c : name)
            result += c == ' ' ? std::string ("%20") : std::string (1, c);
        return result + ">";
    }

    // The match is exact, case included. Null means there is no LV2 unit to name, and
    // controlPorts() then leaves the unit statement out.
    const char* unitOf (const std::string& unit)
    {
        if (unit == "%")
            return "units:pc";
        if (unit == "Hz")
            return "units:hz";
        if (unit == "dB")
            return "units:db";
        if (unit == "deg")
            return "units:degree";
        return nullptr;
    }

    // Gives the objects of one lv2:portProperty statement, joined by commas: a toggle yields
    // lv2:toggled , lv2:enumeration. A continuous row with a skew of 1 and no whole numbers yields
    // an empty string, and the caller must then drop the whole statement, as a predicate without
    // an object is not valid Turtle.
    std::string portProperties (const ParameterTable::Row& row)
    {
        std::vector<const char*> properties;
        if (row.kind == ParameterTable::Kind::toggle)
            properties.push_back ("lv2:toggled");
        else if (row.wholeNumbers())
            properties.push_back ("lv2:integer");
        // Toggles too are listed by their two named values, Off and On, as hosts show them.
        if (row.kind != ParameterTable::Kind::continuous)
            properties.push_back ("lv2:enumeration");
        // The crossovers' ranges are swept on a log scale.
        if (row.kind == ParameterTable::Kind::continuous && row.skew != 1.0f)
            properties.push_back ("pprops:logarithmic");

        std::string result;
        for (const auto* property : properties)
            result += (result.empty() ? "" : " , ") + std::string (property);
        return result;
    }
}

Lv2Description::Lv2Description (Identity identityToUse) : identity (std::move (identityToUse)) {}

// Hosts read the manifest of every bundle while scanning and follow rdfs:seeAlso for the details,
// so it holds only types, binary and file names. The plug-in and its window share one binary. The
// names dsp.ttl and ui.ttl must stay the same as those in write().
std::string Lv2Description::manifest() const
{
    std::ostringstream text;
    text << prefixes
         << "<" << identity.uri << ">\n"
         << "    a lv2:Plugin ;\n"
         << "    lv2:binary " << fileReference (identity.binary) << " ;\n"
         << "    rdfs:seeAlso <dsp.ttl> .\n\n"
         << "<" << identity.uri << Lv2Ports::uiSuffix << ">\n"
         << "    a ui:X11UI ;\n"
         << "    lv2:binary " << fileReference (identity.binary) << " ;\n"
         << "    rdfs:seeAlso <ui.ttl> .\n";
    return text.str();
}

std::string Lv2Description::plugin() const
{
    // Left without its closing bracket on purpose: each use adds a group name and the bracket, as
    // in input_group_1>.
    const std::string group = "<" + identity.uri + "#";
    std::ostringstream text;
    text << prefixes
         << group << "input_group_1>\n"
         << "    a pg:InputGroup , pg:StereoGroup ;\n"
         << "    lv2:symbol \"input_group_1\" ;\n"
         << "    rdfs:label \"Input\" .\n\n"
         << group << "output_group_1>\n"
         << "    a pg:OutputGroup , pg:StereoGroup ;\n"
         << "    lv2:symbol \"output_group_1\" ;\n"
         << "    rdfs:label \"Output\" .\n\n"
         << "<" << identity.uri << ">\n"
         << "    a lv2:Plugin , lv2:SpatialPlugin , doap:Project ;\n"
         << "    doap:name " << quoted (identity.name) << " ;\n"
         << "    doap:license <http://usefulinc.com/doap/licenses/gpl> ;\n"
         << "    doap:maintainer [\n"
         << "        a foaf:Person ;\n"
         << "        foaf:name " << quoted (identity.maker) << " ;\n"
         << "        foaf:homepage <" << identity.homepage << "> ;\n"
         << "        foaf:mbox <mailto:" << identity.email << ">\n"
         << "    ] ;\n"
         << "    lv2:minorVersion " << identity.minorVersion << " ;\n"
         << "    lv2:microVersion " << identity.microVersion << " ;\n"
         << "    lv2:requiredFeature urid:map ;\n"
         << "    lv2:optionalFeature lv2:hardRTCapable , opts:options , bufs:boundedBlockLength ;\n"
         << "    opts:supportedOption bufs:maxBlockLength ;\n"
         << "    lv2:extensionData state:interface ;\n"
         << "    ui:ui <" << identity.uri << Lv2Ports::uiSuffix << "> ;\n"
         << "    pg:mainInput " << group << "input_group_1> ;\n"
         << "    pg:mainOutput " << group << "output_group_1> ;\n"
         << "    lv2:port [\n";

    struct AudioPort
    {
        uint32_t index;
        const char *direction, *symbol, *name, *group, *designation;
    };
    // The rows may stand in any order, because each port states its own index. Group and
    // designation together tell a host which two ports form a stereo pair and which of them is
    // left.
    const AudioPort audio[] = {
        { Lv2Ports::inputLeft, "lv2:InputPort", "audio_in_1", "Audio In 1", "input_group_1", "pg:left" },
        { Lv2Ports::inputRight, "lv2:InputPort", "audio_in_2", "Audio In 2", "input_group_1", "pg:right" },
        { Lv2Ports::outputLeft, "lv2:OutputPort", "audio_out_1", "Audio Out 1", "output_group_1", "pg:left" },
        { Lv2Ports::outputRight, "lv2:OutputPort", "audio_out_2", "Audio Out 2", "output_group_1", "pg:right" },
    };
    // The text so far ends in an open bracket. Each pass fills that node, closes it and opens the
    // next, so after four passes one is open for the control port that follows.
    for (const auto& port : audio)
        text << "        a " << port.direction << " , lv2:AudioPort ;\n"
             << "        lv2:index " << port.index << " ;\n"
             << "        lv2:symbol \"" << port.symbol << "\" ;\n"
             << "        lv2:name \"" << port.name << "\" ;\n"
             << "        pg:group " << group << port.group << "> ;\n"
             << "        lv2:designation " << port.designation << "\n"
             << "    ] , [\n";

    // The free-wheeling port at the end of this text is left open: controlPorts() starts each of
    // its ports by closing the one before, and the last line closes whichever came last. With no
    // parameters at all that would be the free-wheeling port itself, so the list is well formed
    // either way.
    text << "        a lv2:InputPort , atom:AtomPort ;\n"
         << "        atom:bufferType atom:Sequence ;\n"
         << "        atom:supports time:Position ;\n"
         << "        lv2:designation lv2:control ;\n"
         << "        lv2:index " << Lv2Ports::control << " ;\n"
         << "        lv2:symbol \"control\" ;\n"
         << "        lv2:name \"Control\"\n"
         << "    ] , [\n"
         << "        a lv2:OutputPort , lv2:ControlPort ;\n"
         << "        lv2:designation lv2:latency ;\n"
         << "        lv2:index " << Lv2Ports::latency << " ;\n"
         << "        lv2:symbol \"latency\" ;\n"
         << "        lv2:name \"Latency\" ;\n"
         << "        lv2:portProperty lv2:reportsLatency , lv2:integer , pprops:notOnGUI ;\n"
         << "        units:unit units:frame\n"
         << "    ] , [\n"
         << "        a lv2:InputPort , lv2:ControlPort ;\n"
         << "        lv2:designation lv2:enabled ;\n"
         << "        lv2:index " << Lv2Ports::enabled << " ;\n"
         << "        lv2:symbol \"enabled\" ;\n"
         << "        lv2:name \"Enabled\" ;\n"
         << "        lv2:default 1 ;\n"
         << "        lv2:minimum 0 ;\n"
         << "        lv2:maximum 1 ;\n"
         << "        lv2:portProperty lv2:toggled , pprops:notOnGUI\n"
         << "    ] , [\n"
         << "        a lv2:InputPort , lv2:ControlPort ;\n"
         << "        lv2:designation lv2:freeWheeling ;\n"
         << "        lv2:index " << Lv2Ports::freeWheeling << " ;\n"
         << "        lv2:symbol \"freeWheeling\" ;\n"
         << "        lv2:name \"Free Wheeling\" ;\n"
         << "        lv2:default 0 ;\n"
         << "        lv2:minimum 0 ;\n"
         << "        lv2:maximum 1 ;\n"
         << "        lv2:portProperty lv2:toggled , pprops:notOnGUI\n"
         << controlPorts()
         << "    ] .\n";
    return text.str();
}

// A row's position in the table decides its port index through Lv2Ports::forParameter(), and its
// id becomes the port's symbol, the name by which hosts and Lv2Instance::setControl() address it.
// Changing an id therefore breaks whatever refers to the port by symbol.
std::string Lv2Description::controlPorts() const
{
    std::ostringstream text;
    const auto& rows = ParameterTable::rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        text << "    ] , [\n"
             << "        a lv2:InputPort , lv2:ControlPort ;\n"
             << "        lv2:index " << Lv2Ports::forParameter (i) << " ;\n"
             << "        lv2:symbol \"" << row.id << "\" ;\n"
             << "        lv2:name " << quoted (row.name) << " ;\n"
             << "        lv2:default " << decimal (row.defaultValue) << " ;\n"
             << "        lv2:minimum " << decimal (row.minimum()) << " ;\n"
             << "        lv2:maximum " << decimal (row.maximum());
        // lv2:maximum was written without a semicolon. Each optional statement from here on brings
        // the one that separates it from its predecessor, so the node is well formed whichever of
        // them are left out.
        if (const auto* unit = unitOf (row.unit))
            text << " ;\n        units:unit " << unit;
        if (const auto properties = portProperties (row); ! properties.empty())
            text << " ;\n        lv2:portProperty " << properties;
        if (row.kind != ParameterTable::Kind::continuous)
        {
            text << " ;\n        lv2:scalePoint";
            // Names the values 0 and 1 from the row's first two choices, so every row that is not
            // continuous must have both. A toggle gets Off at 0.0 and On at 1.0.
            for (int choice = 0; choice < 2; ++choice)
                text << (choice == 0 ? " " : " , ") << "[ rdfs:label " << quoted (row.choices[static_cast<std::size_t> (choice)])
                     << " ; rdf:value " << decimal (static_cast<float> (choice)) << " ]";
        }
        text << "\n";
    }
    return text.str();
}

// Instance access hands the window a pointer to the running plug-in, so the two must share a
// process, and a host that cannot offer it will not open this window. The idle interface is listed
// twice because the window both needs the host to call it regularly and supplies the function to
// be called.
std::string Lv2Description::ui() const
{
    std::ostringstream text;
    text << prefixes
         << "<" << identity.uri << Lv2Ports::uiSuffix << ">\n"
         << "    a ui:X11UI ;\n"
         << "    lv2:requiredFeature ui:idleInterface , " << instanceAccess << " ;\n"
         << "    lv2:optionalFeature ui:parent , ui:resize , ui:touch ;\n"
         << "    lv2:extensionData ui:idleInterface , ui:resize .\n";
    return text.str();
}

// Returns an empty string on success, otherwise a message naming the first file that failed; files
// written before it stay in place. The bundle directory must already exist, since opening a stream
// does not create one.
std::string Lv2Description::write (const std::string& bundle) const
{
    // All three texts are complete before the first file is opened.
    const std::pair<const char*, std::string> files[] = {
        { "manifest.ttl", manifest() },
        { "dsp.ttl", plugin() },
        { "ui.ttl", ui() },
    };
    for (const auto& [name, text] : files)
    {
        const auto path = bundle + "/" + name;
        // Binary mode keeps line ends as written on every platform, and truncation clears what an
        // earlier, longer file would leave behind.
        std::ofstream file (path, std::ios::binary | std::ios::trunc);
        file << text;
        if (! file.good())
            return "cannot write " + path;
    }
    return {};
}
