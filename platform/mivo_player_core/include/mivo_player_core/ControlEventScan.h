#pragma once

// What the scan of one clock advance's span [from, to) found
// (ScanForControlEvent, FlowScan.h). At most one of the flags is set;
// eventTick belongs to the split or the jump.
struct ControlEventScan {
    bool redo = false; // the flow state changed without moving: scan the same span again
    bool split = false; // a control point lies inside the span: advance to eventTick first
    bool caesura = false; // a caesura is now pending at the span's start
    bool jump = false; // the position jumps to eventTick (cut, vamp, repeat or skip exit)
    unsigned int eventTick = 0;
};
