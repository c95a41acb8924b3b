#pragma once

#include <mivo_core/CL/OscProperties.h>
#include <mivo_core/CL/SfxProperties.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace cmn {

// One edit of a song's changelog. Every kind (CL::Cut, CL::Vamp, ...) is a
// subclass that only fixes the kind code and how `value()` reads; all data lives
// here, so a copy of any kind keeps every field and two events compare by value.
//
// Kinds with a region (IsPairedEvent) use start and end; point kinds (marker,
// caesura, OSC cue, sound effect 'Q') use start only and keep end at 0 in a
// changelog. abs_time is the start.
class MivoEvent {
public:
    virtual ~MivoEvent();

    // A changelog may hold millions of events: they are kept in large blocks of
    // their own rather than allocated one by one.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;
    // A slot gives the alignment plain new gives: a kind asking for more does
    // not compile.
    static void* operator new(std::size_t, std::align_val_t) = delete;
    // Made in place (as a QVariant holds one), they are not kept apart.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept { }

    unsigned char code() const { return code_; }
    std::uint32_t start() const { return start_; }
    std::uint32_t end() const { return end_; }
    std::uint32_t abs_time() const { return start_; }
    const std::string& EventId() const { return eventId_; }

    // The text value: a marker's name; for the other kinds the text form of their
    // main value (a count, a factor, the OSC message, the sound effect's name).
    virtual std::string value() const;
    virtual int int_value() const { return intValue_; }
    virtual double float_value() const { return floatValue_; }
    // 0 both products, 1 this product only, 2 the sibling product only.
    virtual int VersionTarget() const { return versionTarget_; }
    virtual const CL::OscProperties& osc_properties() const;
    virtual const CL::SfxProperties& sfx_properties() const;

    // True for kinds that span a region from start to end.
    bool IsPairedEvent() const;
    // end - start for a region (0 when the end lies before the start); 0 for a point.
    std::uint32_t GetLengthTicks() const;
    // Target 0 or 1: the event acts in this product.
    bool AppliesToThisProduct() const;

    // Plain setters. Events stored in a changelog are changed through CL::Editor,
    // which keeps the history and the checks; these are for events being built.
    void SetStart(std::uint32_t tick) { start_ = tick; }
    void SetEnd(std::uint32_t tick) { end_ = tick; }
    void SetEventId(std::string id) { eventId_ = std::move(id); }
    void SetValue(std::string text) { text_ = std::move(text); }
    void SetIntValue(int value) { intValue_ = value; }
    void SetFloatValue(double value) { floatValue_ = value; }
    void SetVersionTarget(int target) { versionTarget_ = target; }
    void SetOscProperties(CL::OscProperties properties);
    void SetSfxProperties(CL::SfxProperties properties);

    // The stored text, whatever `value()` makes of it.
    const std::string& GetStoredText() const { return text_; }

    // A copy of the same kind (the dynamic type follows the code).
    std::unique_ptr<MivoEvent> Clone() const;
    // Takes every field but the code from `other` (same kind). Never throws, so
    // the editor can commit a prepared change without a half-done state.
    void TakeValuesFrom(MivoEvent&& other) noexcept;

    // Equality by value: kind, id, ticks and every value.
    bool operator==(const MivoEvent& other) const;
    // Ordering by tick: start, then end.
    bool operator<(const MivoEvent& other) const;

protected:
    MivoEvent(unsigned char code, std::uint32_t start, std::uint32_t end, std::string eventId);
    MivoEvent(const MivoEvent& other);
    MivoEvent& operator=(const MivoEvent& other);

private:
    // Ordered to leave little padding: a changelog may hold a million events.
    unsigned char code_;
    std::uint32_t start_;
    std::uint32_t end_;
    int intValue_ = 0;
    std::string eventId_;
    std::string text_;
    double floatValue_ = 0.0;
    int versionTarget_ = 0;
    // OSC and sound-effect settings, held apart: only their own kinds have
    // them, and a show's changelog may hold a million events of the others.
    struct Settings {
        CL::OscProperties osc;
        CL::SfxProperties sfx;
    };
    Settings& EditSettings();
    std::unique_ptr<Settings> settings_;
};

} // namespace cmn
