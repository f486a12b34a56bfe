#include "StereoProcessor.h"

#include "ParameterIds.h"
#include "StateReader.h"
#include "display/StereoWindow.h"
#include "qv/ScaledEditor.h"

#include <algorithm>

namespace
{
    const juce::Identifier treeType { "QVStereo" };

    constexpr double hostBypassFadeSeconds = 0.005;
    // Blocks the host bypass's delay line takes whole; longer ones are processed in parts.
    constexpr int smallestBypassBlock = 1024;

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

    // A new instance starts with the controls of a default-made chain setting.
    const StereoImager::Settings defaults;

    // Crossover skews put the geometric mean of each range at mid-travel.
    const ParameterSpec parameterTable[] = {
        { ParameterIds::bypass, "Bypass", 0, 0, 0, 0, 0, "", offOn },
        { ParameterIds::width[0], "Low", 0, 200, 1, 1, defaults.width[0], "%", notAChoice },
        { ParameterIds::width[1], "Low Mid", 0, 200, 1, 1, defaults.width[1], "%", notAChoice },
        { ParameterIds::width[2], "High Mid", 0, 200, 1, 1, defaults.width[2], "%", notAChoice },
        { ParameterIds::width[3], "High", 0, 200, 1, 1, defaults.width[3], "%", notAChoice },
        { ParameterIds::crossover[0], "Cross 1", 40, 400, 1, 0.48605669f, defaults.crossover[0], "Hz", notAChoice },
        { ParameterIds::crossover[1], "Cross 2", 300, 3000, 1, 0.48605669f, defaults.crossover[1], "Hz", notAChoice },
        { ParameterIds::crossover[2], "Cross 3", 2000, 12000, 1, 0.55979037f, defaults.crossover[2], "Hz", notAChoice },
        { ParameterIds::stereoize, "Stereoize", 0, 100, 1, 1, defaults.stereoize, "%", notAChoice },
        { ParameterIds::rotate, "Rotate", -45, 45, 1, 1, defaults.rotate, "deg", notAChoice },
        { ParameterIds::mix[0], "Low Mix", 0, 100, 1, 1, defaults.mix[0], "%", notAChoice },
        { ParameterIds::mix[1], "Low Mid Mix", 0, 100, 1, 1, defaults.mix[1], "%", notAChoice },
        { ParameterIds::mix[2], "High Mid Mix", 0, 100, 1, 1, defaults.mix[2], "%", notAChoice },
        { ParameterIds::mix[3], "High Mix", 0, 100, 1, 1, defaults.mix[3], "%", notAChoice },
        { ParameterIds::bandBypass[0], "Low Bypass", 0, 0, 0, 0, 0, "", offOn },
        { ParameterIds::bandBypass[1], "Low Mid Bypass", 0, 0, 0, 0, 0, "", offOn },
        { ParameterIds::bandBypass[2], "High Mid Bypass", 0, 0, 0, 0, 0, "", offOn },
        { ParameterIds::bandBypass[3], "High Bypass", 0, 0, 0, 0, 0, "", offOn },
        { ParameterIds::output, "Output", -12, 12, 0.1f, 1, defaults.output, "dB", notAChoice },
        { ParameterIds::phase, "Phase", 0, 0, 0, 0, 0, "", { "Linear", "Minimum" } },
        { ParameterIds::mono, "Mono Check", 0, 0, 0, 0, 0, "", offOn },
    };
}

StereoProcessor::StereoProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, treeType, layout()),
      correlation (chain.analysis().correlation),
      bandSideIn (chain.analysis().bandSideIn),
      bandSideOut (chain.analysis().bandSideOut),
      scopeL (chain.analysis().scopeL),
      scopeR (chain.analysis().scopeR),
      scopeWritePos (chain.analysis().scopeWritePos),
      focusBand (chain.focusBand)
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

StereoProcessor::~StereoProcessor()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        teardownLock.emplace();
}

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

const juce::String StereoProcessor::getName() const { return "QV Daredo"; }

void StereoProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    chain.setSettings (currentSettings());
    chain.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    reportLatency (chain.latencySamples());
    hostBypass.prepare (StereoImager::linearLatencyFor (StereoImager::blockLengthForRate (sampleRate)),
                        std::max (maximumExpectedSamplesPerBlock, smallestBypassBlock),
                        static_cast<int> (hostBypassFadeSeconds * sampleRate));
    // The LV2 wrapper prepares once, as the instance is made and already listening to it.
    announceValuesToLv2Host();
}

void StereoProcessor::releaseResources() {}

void StereoProcessor::announceValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void StereoProcessor::reportLatency (int samples)
{
    setLatencySamples (samples);
    latency.store (samples, std::memory_order_relaxed);
}

StereoImager::Settings StereoProcessor::currentSettings() const noexcept
{
    auto isOn = [] (const std::atomic<float>* raw) { return raw->load() > 0.5f; };

    StereoImager::Settings settings;
    settings.bypass = isOn (bypassParam);
    for (size_t b = 0; b < StereoImager::numBands; ++b)
    {
        settings.width[b] = widthParam[b]->load();
        settings.mix[b] = mixParam[b]->load();
        settings.bandBypass[b] = isOn (bandBypassParam[b]);
    }
    for (size_t k = 0; k < StereoImager::numCrossovers; ++k)
        settings.crossover[k] = crossoverParam[k]->load();
    settings.stereoize = stereoizeParam->load();
    settings.rotate = rotateParam->load();
    settings.output = outParam->load();
    settings.linearPhase = phaseParam->load() < 0.5f;
    settings.mono = isOn (monoParam);
    settings.soloBand = soloBand.load();
    return settings;
}

void StereoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWithHostBypass (buffer, false);
}

void StereoProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWithHostBypass (buffer, true);
}

void StereoProcessor::processWithHostBypass (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    juce::ScopedNoDenormals noDenormals;

    // Never prepared, or not stereo: the audio stays as it came.
    if (! hostBypass.isPrepared() || buffer.getNumChannels() < 2)
        return;

    chain.setSettings (currentSettings());
    // A change of phase mode changes the latency; the framework passes it on to the host from here.
    if (chain.latencySamples() != latency.load (std::memory_order_relaxed))
        reportLatency (chain.latencySamples());

    // The chain runs whether the host bypasses it or not, so that nothing stale or out of
    // step plays when the bypass ends.
    const int numSamples = buffer.getNumSamples();
    for (int start = 0; start < numSamples;)
    {
        const int length = std::min (numSamples - start, hostBypass.maxBlock());
        float* left = buffer.getWritePointer (0, start);
        float* right = buffer.getWritePointer (1, start);
        hostBypass.capture (left, right, length);
        chain.process (left, right, length);
        hostBypass.blend (left, right, length, latency.load (std::memory_order_relaxed), hostBypassed);
        start += length;
    }

    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);
}

double StereoProcessor::getTailLengthSeconds() const { return 0.05; }
bool StereoProcessor::acceptsMidi() const { return false; }
bool StereoProcessor::producesMidi() const { return false; }
bool StereoProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* StereoProcessor::createEditor()
{
    return new qv::ScaledEditor (*this, new StereoWindow (*this));
}

int StereoProcessor::getNumPrograms() { return 1; }
int StereoProcessor::getCurrentProgram() { return 0; }
// LV2 hosts restore the framework's single program as a preset.
void StereoProcessor::setCurrentProgram (int) { announceValuesToLv2Host(); }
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
    // Announced even when the state was refused, so that the host learns the values stayed.
    announceValuesToLv2Host();
}

bool StereoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}
