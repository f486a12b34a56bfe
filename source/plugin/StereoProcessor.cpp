#include "StereoProcessor.h"

#include "ParameterIds.h"
#include "ParameterTable.h"
#include "StateReader.h"
#include "display/StereoWindow.h"
#include "qv/ScaledEditor.h"

#include <algorithm>
#include <thread>

namespace
{
    // Also the root name in saved state: with another name here, StateReader would refuse the
    // states saved under this one.
    const juce::Identifier treeType { "QVStereo" };

    constexpr double hostBypassFadeSeconds = 0.005;
    // Blocks the host bypass's delay line takes whole; longer ones are processed in parts.
    constexpr int smallestBypassBlock = 1024;

    // An offline render waits for the live analysis rather than leave a gap in it, but never
    // for ever: a render goes on without it after this long.
    constexpr auto longestLiveWait = std::chrono::seconds (2);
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
    // Either cast gives nullptr if the ID is missing or the parameter is of the other type.
    // currentSettings uses these pointers untested on every block, so a row's Kind in
    // ParameterTable and its lookup here must change together.
    auto number = [this] (const char* id) { return dynamic_cast<juce::AudioParameterFloat*> (apvts.getParameter (id)); };
    auto choice = [this] (const char* id) { return dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (id)); };

    bypassParam = choice (ParameterIds::bypass);
    for (size_t b = 0; b < widthParam.size(); ++b)
        widthParam[b] = number (ParameterIds::width[b]);
    for (size_t k = 0; k < crossoverParam.size(); ++k)
        crossoverParam[k] = number (ParameterIds::crossover[k]);
    phaseParam = choice (ParameterIds::phase);
    stereoizeParam = number (ParameterIds::stereoize);
    rotateParam = number (ParameterIds::rotate);
    outParam = number (ParameterIds::output);
    monoParam = choice (ParameterIds::mono);
    for (size_t b = 0; b < mixParam.size(); ++b)
        mixParam[b] = number (ParameterIds::mix[b]);
    for (size_t b = 0; b < bandBypassParam.size(); ++b)
        bandBypassParam[b] = choice (ParameterIds::bandBypass[b]);
}

StereoProcessor::~StereoProcessor()
{
    // The body runs before any member is destroyed, so the lock is already held when the tree
    // goes. Without a MessageManager there is no message thread to wait for, and this call does
    // not create one.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        teardownLock.emplace();
}

juce::AudioProcessorValueTreeState::ParameterLayout StereoProcessor::layout()
{
    auto attributesWithUnit = [] (const char* unit) { return juce::AudioParameterFloatAttributes().withLabel (unit); };

    juce::AudioProcessorValueTreeState::ParameterLayout result;
    for (const auto& p : ParameterTable::rows())
    {
        const juce::ParameterID id { p.id, ParameterIds::versionHint };
        // Toggles become two-entry choices as well, so that currentSettings can read both kinds by
        // index. The default is cast to that index: 1.0 selects the second entry.
        if (p.kind != ParameterTable::Kind::continuous)
            result.add (std::make_unique<juce::AudioParameterChoice> (id, p.name, juce::StringArray { p.choices[0], p.choices[1] },
                                                                      static_cast<int> (p.defaultValue)));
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
    preparedRate = sampleRate;
    reportLatency (chain.latencySamples());
    hostBypass.prepare (StereoImager::linearLatencyFor (StereoImager::blockLengthForRate (sampleRate)),
                        std::max (maximumExpectedSamplesPerBlock, smallestBypassBlock),
                        static_cast<int> (hostBypassFadeSeconds * sampleRate));
}

void StereoProcessor::releaseResources() {}

// Keeps the host's figure and the atomic copy in step; processWithHostBypass compares against the
// copy. Relaxed order is enough, as no other data is published with the number.
void StereoProcessor::reportLatency (int samples)
{
    setLatencySamples (samples);
    latency.store (samples, std::memory_order_relaxed);
}

StereoImager::Settings StereoProcessor::currentSettings() const noexcept
{
    // The parameters' own values, not the tree's copies of them: a format wrapper may set a
    // value on the audio thread without telling the tree's listeners, which lock.
    auto value = [] (const juce::AudioParameterFloat* p) { return p->get(); };
    auto isOn = [] (const juce::AudioParameterChoice* p) { return p->getIndex() > 0; };

    StereoImager::Settings settings;
    settings.bypass = isOn (bypassParam);
    for (size_t b = 0; b < StereoImager::numBands; ++b)
    {
        settings.width[b] = value (widthParam[b]);
        settings.mix[b] = value (mixParam[b]);
        settings.bandBypass[b] = isOn (bandBypassParam[b]);
    }
    for (size_t k = 0; k < StereoImager::numCrossovers; ++k)
        settings.crossover[k] = value (crossoverParam[k]);
    settings.stereoize = value (stereoizeParam);
    settings.rotate = value (rotateParam);
    settings.output = value (outParam);
    // Index 0 of the phase choice means linear, so the test is inverted.
    settings.linearPhase = ! isOn (phaseParam);
    settings.mono = isOn (monoParam);
    // Comes from the window's atomic and not from a parameter, so it is not part of the saved
    // state.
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

    const auto settings = currentSettings();
    chain.setSettings (settings);
    // A change of phase mode changes the latency; the framework passes it on to the host from here.
    if (chain.latencySamples() != latency.load (std::memory_order_relaxed))
        reportLatency (chain.latencySamples());

    // The chain runs whether the host bypasses it or not, so that nothing stale or out of
    // step plays when the bypass ends.
    const int numSamples = buffer.getNumSamples();
    const auto place = liveOn.load (std::memory_order_relaxed) ? songPlace (numSamples) : std::nullopt;
    for (int start = 0; start < numSamples;)
    {
        // The live analysis takes blocks up to a length; the chain gives the same samples
        // whatever the blocks.
        const int length = std::min ({ numSamples - start, hostBypass.maxBlock(), LiveBlockRing::maxBlock });
        float* left = buffer.getWritePointer (0, start);
        float* right = buffer.getWritePointer (1, start);
        LiveBlockRing::Room room;
        const bool measured = place && reserveLiveRoom (length, room);
        if (measured)
        {
            std::copy_n (left, length, room.channels[0]);
            std::copy_n (right, length, room.channels[1]);
        }
        hostBypass.capture (left, right, length);
        chain.process (left, right, length);
        hostBypass.blend (left, right, length, latency.load (std::memory_order_relaxed), hostBypassed);
        if (measured)
        {
            std::copy_n (left, length, room.channels[2]);
            std::copy_n (right, length, room.channels[3]);
            live.ring().commit ({ preparedRate, *place + start, length, latency.load (std::memory_order_relaxed), settings.crossover,
                                  settings.linearPhase, clockGeneration });
        }
        start += length;
    }

    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);
}

std::optional<std::int64_t> StereoProcessor::songPlace (int numSamples) noexcept
{
    // A reset of the history starts the clock of a host without a transport again.
    if (const auto generation = live.generation(); generation != clockGeneration)
    {
        clockGeneration = generation;
        songClock.restart();
    }
    return songClock.place (getPlayHead(), numSamples);
}

bool StereoProcessor::reserveLiveRoom (int numFrames, LiveBlockRing::Room& room) noexcept
{
    if (live.ring().reserve (numFrames, room))
        return true;
    // Only an offline render may wait for the analysis thread; playback goes on without it.
    if (! isNonRealtime())
        return false;
    const auto giveUp = std::chrono::steady_clock::now() + longestLiveWait;
    while (std::chrono::steady_clock::now() < giveUp)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        if (live.ring().reserve (numFrames, room))
            return true;
    }
    return false;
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
void StereoProcessor::setCurrentProgram (int) {}
const juce::String StereoProcessor::getProgramName (int) { return {}; }
void StereoProcessor::changeProgramName (int, const juce::String&) {}

void StereoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Emptied first, so the block stays empty if no XML can be made. copyState gives a separate
    // copy, so the live tree is not walked while it is written out.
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
    // Mono or wider layouts are refused on either side, as the processing needs a left and a right
    // channel.
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void StereoProcessor::updateTrackProperties (const TrackProperties& properties)
{
    const std::lock_guard<std::mutex> guard (trackLock);
    track = properties.name;
}

juce::String StereoProcessor::trackName() const
{
    const std::lock_guard<std::mutex> guard (trackLock);
    return track;
}
