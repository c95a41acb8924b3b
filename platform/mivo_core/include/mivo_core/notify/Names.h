#pragma once

// The names of the messages of the in-process event bus (notify::callbackDispatcher).
// Payloads are described beside each name; "none" means nullptr.
namespace notify::names {

// Player layer.
inline constexpr char songLoaded[] = "songLoaded"; // none
inline constexpr char stopped_at_end_of_song[] = "stopped_at_end_of_song"; // none
inline constexpr char jumpToCaesura[] = "jumpToCaesura"; // none
inline constexpr char hit_caesura[] = "hit_caesura"; // std::uint64_t* (clock arm generation) or none
inline constexpr char statusPulse[] = "statusPulse"; // none
inline constexpr char midiCommandLearned[] = "midiCommandLearned"; // midi_commands::LearnedCommand*
inline constexpr char reportTargetTempo[] = "reportTargetTempo"; // double* (bpm)
inline constexpr char reportActualTempo[] = "reportActualTempo"; // double* (bpm)
inline constexpr char currentProgramIds[] = "currentProgramIds"; // std::map<unsigned short, unsigned char>*
inline constexpr char engineError[] = "engineError"; // const std::string* (one sentence)
// The show's mixer settings file could not be read (or held what the mixer
// cannot use), or the settings could not be saved: no problem of playback.
inline constexpr char mixerSettingsNotRead[] = "mixerSettingsNotRead"; // const std::string* (sentences)
inline constexpr char mixerSettingsNotSaved[] = "mixerSettingsNotSaved"; // const std::string* (sentences)
// A problem of the MIDI input (remote commands), not of playback.
inline constexpr char midiInputError[] = "midiInputError"; // const std::string* (one sentence)
// The open MIDI input source went away by itself (its JACK server quit); said
// as a midiInputError before.
inline constexpr char midiSourceClosed[] = "midiSourceClosed"; // none

// Edit panel and timeline.
inline constexpr char EVT_CHANGE_LOG_PANEL_SELECTED[] = "EVT_CHANGE_LOG_PANEL_SELECTED";
inline constexpr char EVT_MARKER_PANEL_SELECTED[] = "EVT_MARKER_PANEL_SELECTED";
inline constexpr char editControllerMarkerListSelected[] = "editControllerMarkerListSelected";
inline constexpr char editControllerShowEditor[] = "editControllerShowEditor";
inline constexpr char editModelChangeLogNeedsSave[] = "editModelChangeLogNeedsSave";
inline constexpr char editModelChangeLogNeedsUpload[] = "editModelChangeLogNeedsUpload";
inline constexpr char editModelUpdatedSelectedMivoEvent[] = "editModelUpdatedSelectedMivoEvent";
inline constexpr char mivoEventWidgetSelected[] = "mivoEventWidgetSelected";

} // namespace notify::names
