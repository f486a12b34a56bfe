#include "StereoProcessor.h"

#include "ParameterIds.h"
#include "StateReader.h"

#include <cmath>

namespace
{
    const juce::Identifier treeType { "QVStereo" };

    // One row per parameter, in the order hosts list them. A row with choices is a choice parameter.
    struct ParameterSpec
    {
        const char* id;
        const char* name;
        float start, end, step, skew, defaultValue;
        const char* unit;
        std::array<const char*, 2> choices;
    };

    constexpr std::array<const char*, 2> offOn { "Off", "On" };
    constexpr std::array<const char*, 2> notAChoice { nullptr, nullptr };

    // Crossover skews put the geometric mean of each range at mid-travel.
    const ParameterSpec parameterTable[] = {
        { "bypass", "Bypass", 0, 0, 0, 0, 0, "", offOn },
        { "w1", "Low", 0, 200, 1, 1, 100, "%", notAChoice },
        { "w2", "Low Mid", 0, 200, 1, 1, 100, "%", notAChoice },
        { "w3", "High Mid", 0, 200, 1, 1, 100, "%", notAChoice },
        { "w4", "High", 0, 200, 1, 1, 100, "%", notAChoice },
        { "x1", "Cross 1", 40, 400, 1, 0.48605669f, 120, "Hz", notAChoice },
        { "x2", "Cross 2", 300, 3000, 1, 0.48605669f, 1000, "Hz", notAChoice },
        { "x3", "Cross 3", 2000, 12000, 1, 0.55979037f, 6000, "Hz", notAChoice },
        { "stereoize", "Stereoize", 0, 100, 1, 1, 0, "%", notAChoice },
        { "rotate", "Rotate", -45, 45, 1, 1, 0, "deg", notAChoice },
        { "mix1", "Low Mix", 0, 100, 1, 1, 100, "%", notAChoice },
        { "mix2", "Low Mid Mix", 0, 100, 1, 1, 100, "%", notAChoice },
        { "mix3", "High Mid Mix", 0, 100, 1, 1, 100, "%", notAChoice },
        { "mix4", "High Mix", 0, 100, 1, 1, 100, "%", notAChoice },
        { "byp1", "Low Bypass", 0, 0, 0, 0, 0, "", offOn },
        { "byp2", "Low Mid Bypass", 0, 0, 0, 0, 0, "", offOn },
        { "byp3", "High Mid Bypass", 0, 0, 0, 0, 0, "", offOn },
        { "byp4", "High Bypass", 0, 0, 0, 0, 0, "", offOn },
        { "out", "Output", -12, 12, 0.1f, 1, 0, "dB", notAChoice },
        { "phase", "Phase", 0, 0, 0, 0, 0, "", { "Linear", "Minimum" } },
        { "mono", "Mono Check", 0, 0, 0, 0, 0, "", offOn },
    };
}

StereoProcessor::StereoProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, treeType, layout())
{
    auto handle = [this] (const char* id) { return apvts.getRawParameterValue (id); };

    bypassParam = handle (ParameterIds::bypass);
    for (size_t b = 0; b < widthParam.size(); ++b)
        widthParam[b] = handle (ParameterIds::width[b]);
    for (size_t k = 0; k < crossoverParam.size(); ++k)
        crossoverParam[k] = handle (ParameterIds::crossover[k]);
    phaseParam = handle (ParameterIds::phase);
    stereoizeParam = handle (ParameterIds::stereoize);
    rotateParam = handle (ParameterIds::rotate);
    outParam = handle (ParameterIds::output);
    monoParam = handle (ParameterIds::mono);
    for (size_t b = 0; b < mixParam.size(); ++b)
        mixParam[b] = handle (ParameterIds::mix[b]);
    for (size_t b = 0; b < bandBypassParam.size(); ++b)
        bandBypassParam[b] = handle (ParameterIds::bandBypass[b]);
}

StereoProcessor::~StereoProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout StereoProcessor::layout()
{
    auto attributesWithUnit = [] (const char* unit) { return juce::AudioParameterFloatAttributes().withLabel (unit); };

    juce::AudioProcessorValueTreeState::ParameterLayout result;
    for (const auto& p : parameterTable)
    {
        const juce::ParameterID id { p.id, ParameterIds::versionHint };
        if (p.choices[0] != nullptr)
            result.add (std::make_unique<juce::AudioParameterChoice> (id, p.name, juce::StringArray { p.choices[0], p.choices[1] }, 0));
        else
            result.add (std::make_unique<juce::AudioParameterFloat> (
                id, p.name, juce::NormalisableRange<float> (p.start, p.end, p.step, p.skew, false), p.defaultValue,
                attributesWithUnit (p.unit)));
    }
    return result;
}

int StereoProcessor::blockLengthForRate (double sampleRate) noexcept
{
    if (sampleRate > 100000.0)
        return 16384;
    if (sampleRate > 50000.0)
        return 8192;
    return 4096;
}

const juce::String StereoProcessor::getName() const { return "QV Daredo"; }

void StereoProcessor::prepareToPlay (double sampleRate, int)
{
    lin.size = blockLengthForRate (sampleRate);
    lin.clear();

    linearActive = phaseParam->load() < 0.5f;
    setLatencySamples (linearActive ? linearLatencyFor (lin.size) : 0);
}

void StereoProcessor::releaseResources() {}

void StereoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2)
        return;

    const bool wantLinear = phaseParam->load() < 0.5f;
    if (wantLinear != linearActive)
    {
        linearActive = wantLinear;
        lin.clear();
        // The framework passes the new latency on to the host from here.
        setLatencySamples (linearActive ? linearLatencyFor (lin.size) : 0);
    }

    const int numSamples = buffer.getNumSamples();
    // A NaN or infinity from the host (a failing plug-in before us, a damaged file) would poison
    // the recursive filters and the analysis sums until the next prepare, so it enters as silence.
    for (int channel = 0; channel < 2; ++channel)
        silenceNonFinite (buffer.getWritePointer (channel), numSamples);
    runSamples (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    publishAnalysis();

    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);
}

void StereoProcessor::silenceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}

void StereoProcessor::runSamples (float*, float*, int) noexcept {}

void StereoProcessor::publishAnalysis() noexcept {}

double StereoProcessor::getTailLengthSeconds() const { return 0.05; }
bool StereoProcessor::acceptsMidi() const { return false; }
bool StereoProcessor::producesMidi() const { return false; }
bool StereoProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* StereoProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

int StereoProcessor::getNumPrograms() { return 1; }
int StereoProcessor::getCurrentProgram() { return 0; }
void StereoProcessor::setCurrentProgram (int) {}
const juce::String StereoProcessor::getProgramName (int) { return {}; }
void StereoProcessor::changeProgramName (int, const juce::String&) {}

void StereoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void StereoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // State comes from project and preset files people exchange: it is read by our own
    // strict reader, never handed to the framework's XML parser.
    auto tree = StateReader::read (data, sizeInBytes, treeType);
    if (tree.isValid())
        apvts.replaceState (tree);
}

bool StereoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}
