// Creates a cut or changes the selected one: playback jumps from the In
// position to the Out position.
RangeTool {
    signal changeCutRequest(var startBar, var startBeat, var endBar, var endBeat)
    signal createCutRequest(var startBar, var startBeat, var endBar, var endBeat)
    signal cutToolClosing()

    kindName: "Cut"
    onChangeRequested: (startBar, startBeat, endBar, endBeat) => changeCutRequest(startBar, startBeat, endBar, endBeat)
    onCreateRequested: (startBar, startBeat, endBar, endBeat) => createCutRequest(startBar, startBeat, endBar, endBeat)
    onWindowClosing: cutToolClosing()
}
