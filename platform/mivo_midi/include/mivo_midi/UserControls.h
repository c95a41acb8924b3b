#pragma once

#include <atomic>

namespace mivo_midi {

// The tempo scale and transposition the user has set. Read on the output thread
// while buffers are filled and written from the GUI thread, so every value is atomic.
class UserControls {
public:
    static constexpr double kMinTempoScale = 0.25;
    static constexpr double kMaxTempoScale = 4.0;
    static constexpr double kTempoStep = 0.05; // one IncreaseTempo / DecreaseTempo
    static constexpr int kMaxTransposition = 24; // semitones either way

    UserControls() = default;
    UserControls(const UserControls&) = delete;
    UserControls& operator=(const UserControls&) = delete;

    // One step faster or slower; returns the new tempo scale.
    double IncreaseTempo();
    double DecreaseTempo();
    // 1.0 plays the written tempo, 2.0 twice as fast; clamped to the limits above.
    void SetTempoScale(double scale);
    double GetTempoScale() const;

    // Semitones, clamped to +-kMaxTransposition. A change (not a repeat of the
    // same value) is reported once by GetTranspositionChanged.
    void SetTransposition(int semitones);
    int GetTransposition() const;
    // True once after each change of the transposition: the reader (the buffer
    // fill) releases the sounding notes and goes on in the new key.
    bool GetTranspositionChanged();

    // Back to scale 1 and no transposition (no change is reported).
    void Reset();

private:
    static double Clamp(double scale);

    std::atomic<double> tempoScale_ { 1.0 };
    std::atomic<int> transposition_ { 0 };
    std::atomic<bool> transpositionChanged_ { false };
};

} // namespace mivo_midi
