#include "mivo_midi_app_core/TempoDifference.h"

#include <cmath>
#include <limits>

#include "mivo_core/notify/CallbackDispatcher.h"
#include "mivo_core/notify/GuiDispatcher.h"

TempoDifference::TempoDifference()
    : targetBpm(120.0)
    , actualBpm(120.0)
{
    notify::callbackDispatcher.AddCallback(this, notify::names::reportTargetTempo, [this](void* payload) {
        if (payload != nullptr) {
            SetTargetBpm(*static_cast<const double*>(payload));
        }
    });
    notify::callbackDispatcher.AddCallback(this, notify::names::reportActualTempo, [this](void* payload) {
        if (payload != nullptr) {
            SetActualBpm(*static_cast<const double*>(payload));
        }
    });
}

TempoDifference::~TempoDifference()
{
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
}

int TempoDifference::RoundToInt(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    // Tempos arrive as decimal bpm; 120.6 against 120 is exactly half a percent, but
    // binary arithmetic lands a hair below it. Drop that noise before rounding so
    // halves really round away from zero.
    if (std::abs(value) < 1e6) {
        value = std::round(value * 1e9) / 1e9;
    }
    double rounded = std::round(value); // halves away from zero
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(rounded);
}

void TempoDifference::SetTargetBpm(double bpm)
{
    std::lock_guard<std::mutex> lock(mutex);
    targetBpm = bpm;
    notify::guiDispatcher.SendStatusTargetTempo(RoundToInt(bpm));
    CalculateAndSendError();
}

void TempoDifference::SetActualBpm(double bpm)
{
    std::lock_guard<std::mutex> lock(mutex);
    actualBpm = bpm;
    notify::guiDispatcher.SendStatusActualTempo(RoundToInt(bpm));
    CalculateAndSendError();
}

void TempoDifference::CalculateAndSendError()
{
    // A target of 0 has no meaningful percentage; show no difference rather than
    // an infinite one.
    if (targetBpm == 0.0) {
        notify::guiDispatcher.SendStatusTempoDifference(0);
        return;
    }
    notify::guiDispatcher.SendStatusTempoDifference(RoundToInt((actualBpm - targetBpm) * 100.0 / targetBpm));
}
