#pragma once

#include <mutex>

#include "mivo_midi_app_core/mivo_midi_app_core_export.h"

// Keeps the target and actual tempo of the playing song and reports both, and the
// difference between them in percent of the target, to the status display. Fed
// only by the bus messages reportTargetTempo and reportActualTempo (payload: a
// double in beats per minute), which arrive on any thread.
class MIVO_MIDI_APP_CORE_EXPORT TempoDifference {
public:
    TempoDifference();
    ~TempoDifference();
    TempoDifference(const TempoDifference&) = delete;
    TempoDifference& operator=(const TempoDifference&) = delete;

    void SetTargetBpm(double bpm);
    void SetActualBpm(double bpm);

    // Rounds halves away from zero into the int range; anything not finite is 0.
    static int RoundToInt(double value);

private:
    void CalculateAndSendError();

    std::mutex mutex;
    double targetBpm;
    double actualBpm;
};
