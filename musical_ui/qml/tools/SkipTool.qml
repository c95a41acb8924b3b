// Creates a skip or changes the selected one (the changelog keeps a skip as a
// fermata event).
RangeTool {
    signal changeSkipRequest(var startBar, var startBeat, var endBar, var endBeat)
    signal createSkipRequest(var startBar, var startBeat, var endBar, var endBeat)
    signal skipToolClosing()

    kindName: "Skip"
    onChangeRequested: (startBar, startBeat, endBar, endBeat) => changeSkipRequest(startBar, startBeat, endBar, endBeat)
    onCreateRequested: (startBar, startBeat, endBar, endBeat) => createSkipRequest(startBar, startBeat, endBar, endBeat)
    onWindowClosing: skipToolClosing()
}
