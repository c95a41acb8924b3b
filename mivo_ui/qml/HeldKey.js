.pragma library

// A key held down repeats its press until it is let go. A control acts on the
// first press only: acting on the repeats would press it again and again, and
// answer whatever window that first press opened under the key (a tool's OK, a
// notice). A repeat is taken here, so that no handler further up acts on it
// either.

// For a handler of a key the control acts on (Return, Enter, Escape, Space):
// true for a repeat, which the handler then leaves unanswered.
function repeated(event) {
    if (event.isAutoRepeat)
        event.accepted = true
    return event.isAutoRepeat
}

// For Keys.onPressed and Keys.onReleased of a Qt Quick button, which clicks on
// every release of Space, the repeated ones too: taking the repeats leaves the
// first press and the last release, one click.
function holdSpace(event) {
    if (event.key === Qt.Key_Space)
        repeated(event)
}
