/*
 * Common base for changelog events: a kind code, start and end ticks, an id, text, int and float
 * values, a version target, and a settings block for OSC and sound-effect properties that is made
 * only when one of them is set. Copies deep-copy that block, TakeValuesFrom moves it, and Clone
 * uses CL::MakeMivoEvent to build the right kind before copying the fields in.
 */
#include "mivo_core/cmn/MivoEvent.h"

#include "EventKinds.h"
#include "EventMemory.h"
#include "mivo_core/CL/CopyMivoEvent.h"

#include <tuple>

namespace cmn {

MivoEvent::MivoEvent(unsigned char code, std::uint32_t start, std::uint32_t end, std::string eventId)
    : code_(code)
    , start_(start)
    , end_(end)
    , eventId_(std::move(eventId))
{
}

// Each copy owns its own settings block, so editing one copy's properties leaves the other
// unchanged.
MivoEvent::MivoEvent(const MivoEvent& other)
    : code_(other.code_)
    , start_(other.start_)
    , end_(other.end_)
    , intValue_(other.intValue_)
    , eventId_(other.eventId_)
    , text_(other.text_)
    , floatValue_(other.floatValue_)
    , versionTarget_(other.versionTarget_)
    , settings_(other.settings_ ? std::make_unique<Settings>(*other.settings_) : nullptr)
{
}

MivoEvent& MivoEvent::operator=(const MivoEvent& other)
{
    if (this != &other) {
        // The settings copy is made before any field changes, so a failed allocation there leaves
        // this event untouched.
        auto settings = other.settings_ ? std::make_unique<Settings>(*other.settings_) : nullptr;
        code_ = other.code_;
        start_ = other.start_;
        end_ = other.end_;
        eventId_ = other.eventId_;
        text_ = other.text_;
        intValue_ = other.intValue_;
        floatValue_ = other.floatValue_;
        versionTarget_ = other.versionTarget_;
        settings_ = std::move(settings);
    }
    return *this;
}

MivoEvent::~MivoEvent() = default;

void* MivoEvent::operator new(std::size_t size)
{
    return CL::detail::AllocateEvent(size);
}

void MivoEvent::operator delete(void* memory, std::size_t size) noexcept
{
    CL::detail::FreeEvent(memory, size);
}

const CL::OscProperties& MivoEvent::osc_properties() const
{
    // Events without settings share this default, so reading properties never creates a settings
    // block.
    static const CL::OscProperties none;
    return settings_ ? settings_->osc : none;
}

const CL::SfxProperties& MivoEvent::sfx_properties() const
{
    static const CL::SfxProperties none;
    return settings_ ? settings_->sfx : none;
}

MivoEvent::Settings& MivoEvent::EditSettings()
{
    if (!settings_) {
        settings_ = std::make_unique<Settings>();
    }
    return *settings_;
}

void MivoEvent::SetOscProperties(CL::OscProperties properties)
{
    EditSettings().osc = std::move(properties);
}

void MivoEvent::SetSfxProperties(CL::SfxProperties properties)
{
    EditSettings().sfx = std::move(properties);
}

std::string MivoEvent::value() const
{
    return text_;
}

bool MivoEvent::IsPairedEvent() const
{
    const auto* kind = CL::detail::FindEventKind(code_);
    return kind && kind->paired;
}

std::uint32_t MivoEvent::GetLengthTicks() const
{
    // Only paired kinds have a length: a paired event from tick 100 to 340 gives 240, and one
    // whose end lies before its start gives 0 instead of wrapping round.
    if (!IsPairedEvent() || end_ < start_) {
        return 0;
    }
    return end_ - start_;
}

bool MivoEvent::AppliesToThisProduct() const
{
    return versionTarget_ == 0 || versionTarget_ == 1;
}

std::unique_ptr<MivoEvent> MivoEvent::Clone() const
{
    // MakeMivoEvent gives an object of the kind named by the code, and the base assignment then
    // copies the base fields into it.
    auto copy = CL::MakeMivoEvent(code_);
    *copy = *this;
    return copy;
}

void MivoEvent::TakeValuesFrom(MivoEvent&& other) noexcept
{
    // The event keeps its own code, and other loses its settings block to this event.
    start_ = other.start_;
    end_ = other.end_;
    eventId_ = std::move(other.eventId_);
    text_ = std::move(other.text_);
    intValue_ = other.intValue_;
    floatValue_ = other.floatValue_;
    versionTarget_ = other.versionTarget_;
    settings_ = std::move(other.settings_);
}

bool MivoEvent::operator==(const MivoEvent& other) const
{
    return std::tie(code_, start_, end_, eventId_, text_, intValue_, floatValue_, versionTarget_)
        == std::tie(other.code_, other.start_, other.end_, other.eventId_, other.text_, other.intValue_,
            other.floatValue_, other.versionTarget_)
        && osc_properties() == other.osc_properties() && sfx_properties() == other.sfx_properties();
}

bool MivoEvent::operator<(const MivoEvent& other) const
{
    // Only ticks count here, so two different events with the same start and end are unordered.
    // SongLog::InTickOrder breaks such ties by code and id.
    return std::tie(start_, end_) < std::tie(other.start_, other.end_);
}

} // namespace cmn
