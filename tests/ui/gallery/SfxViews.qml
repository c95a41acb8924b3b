import QtQuick
import com.quillmere.mivo_ui

// The sound-effect manager as an owner fills it: three source files, four
// instances (one not ready yet, one playing).
SfxManagerTool {
    id: manager

    availableSoundEffectsModel: ListModel {
        ListElement { sfxid: "door"; displayname: "Door Slam.wav" }
        ListElement { sfxid: "thunder"; displayname: "Thunder Roll (long, with a very long name that is elided).wav" }
        ListElement { sfxid: "bell"; displayname: "Church Bell.wav" }
    }
    soundEffectInstancesModel: ListModel {
        ListElement { eventId: "SFX-0001"; summary: "Door Slam - Act 1 entrance"; isReady: true }
        ListElement { eventId: "SFX-0002"; summary: "Thunder Roll - storm, looped, fade out 4 s"; isReady: true }
        ListElement { eventId: "SFX-0003"; summary: "Church Bell - wedding"; isReady: false }
        ListElement { eventId: "SFX-0004"; summary: "Door Slam - Act 2"; isReady: true }
    }

    Component.onCompleted: {
        addToPlaying("SFX-0002")
    }
}
