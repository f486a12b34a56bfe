#pragma once

#include "Lv2Instance.h"

#include <memory>
#include <optional>
#include <string>

// One of the plug-ins the LV2 comparison runs, in the setting it is compared in: ours in either
// phase mode at the working setting (lowest band mono, the top two widened, stereoize on), or
// the peer, a mid/side crossover splitting both mid and side into the same four bands with
// Linkwitz-Riley slopes of 24 dB/octave.
class Lv2Contender
{
public:
    enum class Kind
    {
        oursLinear,
        oursMinimum,
        peer
    };

    static constexpr const char* peerUri = "http://lsp-plug.in/plugins/lv2/crossover_ms";
    static constexpr const char* peerPackage = "lsp-plugins-lv2";

    explicit Lv2Contender (Kind kindToRun) : which (kindToRun) {}

    // The contender a command line names, by name().
    static std::optional<Kind> kindNamed (const std::string& name);

    Kind kind() const { return which; }
    const char* name() const;
    // What runs, and in which setting, in a few words.
    std::string description() const;
    bool isPeer() const { return which == Kind::peer; }

    // Looked up and the host's side made ready, not yet instantiated; null when not found.
    std::unique_ptr<Lv2Instance> find (double sampleRate, int maxBlockLength) const;
    // Puts the instance in the compared setting; ours takes it with the next run.
    void configure (Lv2Instance& instance) const;
    // Moves a crossover and, on ours, a width and the stereoize amount, to one of ten places.
    void move (Lv2Instance& instance, int place) const;

private:
    void setOurs (Lv2Instance& instance, const char* id, float value) const;

    Kind which;
};
