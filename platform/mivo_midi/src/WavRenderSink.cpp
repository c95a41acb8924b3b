/*
 * Renders the FluidSynth engine into a stereo 16-bit PCM WAV file, advancing it in blocks of up to
 * 1024 frames to the sample position that each message or time advance asks for. The first time
 * seen becomes the origin; later times map to frame counts from it, and framesWritten_ tracks how
 * far the file has got. The header is written at creation with a zero data length and rewritten at
 * each Finish and on destruction, so the file on disk stays readable while a render runs.
 */
#include "WavRenderSink.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace mivo_midi::detail {
namespace {

constexpr int kBlockFrames = 1024;

void PutLe16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutLe32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    }
}

} // namespace

std::unique_ptr<WavRenderSink> WavRenderSink::Create(
    const MidiOutputOptions& options, std::string& whyNot, ErrorReport report)
{
    std::unique_ptr<WavRenderSink> sink(new WavRenderSink());
    sink->SetErrorReport(std::move(report));
    sink->engine_ = FluidSynthEngine::Create(options, whyNot);
    if (!sink->engine_) {
        return nullptr;
    }
    sink->path_ = options.wavPath;
    // A negative or zero tail means Finish renders no tail.
    sink->tailSeconds_ = options.wavTailSeconds > 0.0 ? options.wavTailSeconds : 0.0;
    sink->file_ = std::fopen(sink->path_.c_str(), "wb");
    if (!sink->file_) {
        whyNot = "the WAV file \"" + sink->path_ + "\" cannot be written (" + std::strerror(errno) + ")";
        return nullptr;
    }
    // Interleaved left and right samples, two per frame.
    sink->block_.resize(static_cast<std::size_t>(kBlockFrames) * 2);
    sink->WriteHeader();
    return sink;
}

WavRenderSink::~WavRenderSink()
{
    if (file_) {
        WriteHeader();
        std::fclose(file_);
    }
}

void WavRenderSink::Send(const SinkMessage& message)
{
    // Rendering up to the scheduled time first lands the message on its exact frame.
    RenderUntil(message.scheduled);
    engine_->Apply(message.bytes, message.size);
}

void WavRenderSink::AdvanceTo(TimeSource::TimePoint time)
{
    RenderUntil(time);
}

void WavRenderSink::Finish()
{
    // Before any message or advance there is no origin, so nothing is rendered.
    if (!origin_) {
        return;
    }
    // Long releases and the reverb ring on after the last note-off: the tail ends
    // with the first block in which no voice is left and nothing is heard.
    const auto cap = static_cast<std::uint64_t>(std::llround(tailSeconds_ * engine_->SampleRate()));
    for (std::uint64_t rendered = 0; rendered < cap;) {
        const int n = static_cast<int>(std::min<std::uint64_t>(cap - rendered, kBlockFrames));
        RenderFrames(static_cast<std::uint64_t>(n));
        rendered += static_cast<std::uint64_t>(n);
        if (engine_->ActiveVoices() == 0 && LastBlockIsSilent(n)) {
            break;
        }
    }
    WriteHeader();
}

void WavRenderSink::SetGlobalReverb(bool on)
{
    engine_->SetReverb(on);
}

void WavRenderSink::RenderUntil(TimeSource::TimePoint time)
{
    if (!origin_) {
        // The first call only fixes frame 0; nothing is rendered for it.
        origin_ = time;
        return;
    }
    const double seconds = DurationToSeconds(time - *origin_);
    if (seconds <= 0.0) {
        return;
    }
    // 0.5 s after the origin at 44100 Hz is frame 22050. A target at or behind framesWritten_,
    // which also counts tail frames, renders nothing, so the message applies at the current
    // position.
    const auto target = static_cast<std::uint64_t>(std::llround(seconds * engine_->SampleRate()));
    if (target > framesWritten_) {
        RenderFrames(target - framesWritten_);
    }
}

void WavRenderSink::RenderFrames(std::uint64_t frames)
{
    while (frames > 0) {
        const int n = static_cast<int>(frames < kBlockFrames ? frames : kBlockFrames);
        engine_->RenderS16(block_.data(), n);
        // After one failed write, rendering goes on and frames are still counted, but nothing more
        // is written or reported.
        if (!failed_
            && std::fwrite(block_.data(), sizeof(std::int16_t) * 2, static_cast<std::size_t>(n), file_)
                != static_cast<std::size_t>(n)) {
            failed_ = true;
            const std::string text
                = "writing the WAV file \"" + path_ + "\" failed; the render is incomplete";
            ReportError(text.c_str());
        }
        framesWritten_ += static_cast<std::uint64_t>(n);
        frames -= static_cast<std::uint64_t>(n);
    }
}

bool WavRenderSink::LastBlockIsSilent(int frames) const
{
    // One step of the 16-bit output either way is below hearing (-90 dBFS).
    for (int i = 0; i < frames * 2; ++i) {
        if (block_[static_cast<std::size_t>(i)] > 1 || block_[static_cast<std::size_t>(i)] < -1) {
            return false;
        }
    }
    return true;
}

void WavRenderSink::WriteHeader()
{
    const auto rate = static_cast<std::uint32_t>(engine_->SampleRate());
    // Four bytes per frame: two channels of two bytes. A larger size is written as the cap.
    const std::uint64_t bytes64 = framesWritten_ * 4;
    const auto dataBytes = static_cast<std::uint32_t>(bytes64 > 0xFFFFFFF0u ? 0xFFFFFFF0u : bytes64);
    unsigned char header[44] = {};
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1); // PCM
    PutLe16(header + 22, 2); // stereo
    PutLe32(header + 24, rate);
    PutLe32(header + 28, rate * 4);
    PutLe16(header + 32, 4);
    PutLe16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, dataBytes);
    // The write position is restored after the header is rewritten, except while only the header
    // exists, when it stays just after the header.
    const long end = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, file_);
    if (end > static_cast<long>(sizeof header)) {
        std::fseek(file_, end, SEEK_SET);
    }
    // Flushing keeps the header on disk current while the render goes on.
    std::fflush(file_);
}

} // namespace mivo_midi::detail
