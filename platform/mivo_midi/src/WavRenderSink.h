#pragma once

#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/MidiSink.h>

#include "FluidSynthEngine.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mivo_midi::detail {

// The built-in synthesizer rendered into a 16-bit stereo WAV file on the output
// thread, sample-exact: before each message the synthesizer renders up to the
// message's scheduled time. Meant for offline renders (the output then runs on
// an auto-advancing time source), so it writes its file as it goes.
class WavRenderSink final : public MidiSink {
public:
    // A write that fails while rendering goes to `report`.
    static std::unique_ptr<WavRenderSink> Create(
        const MidiOutputOptions& options, std::string& whyNot, ErrorReport report = {});
    ~WavRenderSink() override;

    void Send(const SinkMessage& message) override;
    void AdvanceTo(TimeSource::TimePoint time) override;
    // Renders the tail until the synthesizer is silent (at most the options' tail
    // length) and completes the file's header; later messages start a
    // new stretch of the same file (the header is completed again at the next Finish).
    void Finish() override;
    void SetGlobalReverb(bool on) override;
    std::string GetManufacturer() const override { return "FluidSynth"; }
    std::string GetSubType() const override { return "WAV render"; }

private:
    WavRenderSink() = default;
    void RenderUntil(TimeSource::TimePoint time);
    void RenderFrames(std::uint64_t frames);
    // Whether the last rendered block of `frames` frames rounds to silence.
    bool LastBlockIsSilent(int frames) const;
    void WriteHeader();

    std::unique_ptr<FluidSynthEngine> engine_;
    std::FILE* file_ = nullptr;
    std::string path_;
    double tailSeconds_ = 0.0;
    std::optional<TimeSource::TimePoint> origin_;
    std::uint64_t framesWritten_ = 0;
    std::vector<std::int16_t> block_;
    bool failed_ = false;
};

} // namespace mivo_midi::detail
