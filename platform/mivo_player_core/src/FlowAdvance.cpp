#include <mivo_player_core/FlowAdvance.h>

#include <algorithm>
#include <utility>

namespace {

// Moves (jumps, splits and rescans) one step may take before it gives up and
// moves on plainly: edits that jump to each other for ever must not hang the
// thread that prepares playback.
constexpr int kMaxAdvanceMoves = 256;

unsigned int RoundUp(unsigned int tick, unsigned int grid)
{
    const unsigned int rest = tick % grid;
    return rest == 0 ? tick : tick - rest + grid;
}

unsigned int RoundDown(unsigned int tick, unsigned int grid)
{
    return tick - tick % grid;
}

// Equal statuses in a row are one: the GUI is told of changes only.
void NoteStatus(FlowAdvance& result, const FlowState& state, FlowStatus status)
{
    if (result.statuses.empty() || result.statuses.back().status != status) {
        result.statuses.push_back({ std::move(status), state.tick });
    }
}

void StopAtCaesura(FlowAdvance& result, FlowState& state, unsigned int grid)
{
    result.caesura = true;
    result.caesuraFrom = state.tick;
    state.tick = RoundDown(state.tick, grid);
}

} // namespace

FlowAdvance AdvanceFlow(const FlowPlan& plan, FlowState& state, const FlowAdvanceRequest& request)
{
    FlowAdvance result;
    const unsigned int grid = std::max(1u, request.clockGrid);
    const unsigned int oneClock = std::max(1u, request.ticksPerClock);
    unsigned int stepTicks = request.ticks != 0 ? request.ticks : oneClock;
    for (int move = 0; move < kMaxAdvanceMoves; ++move) {
        PassLoopEvents(state);
        NoteStatus(result, state, FlowStatusAt(plan, state));
        // A loop that ends with the song still turns there.
        if (state.tick >= request.endTick && !(state.tick == request.endTick && LoopTurnsHere(plan, state))) {
            state.tick = RoundUp(request.endTick, grid);
            result.playing = false;
            return result;
        }
        const unsigned int target = state.tick + stepTicks;
        if (!state.loopEvents.IsEmpty()) {
            LoopEvent& event = state.loopEvents.GetFirstLoopEvent();
            if (event.tick != state.tick && event.tick < target) {
                bool reached = false;
                if (event.type == 'M') {
                    reached = true;
                } else if (event.tick % grid == 0) {
                    state.tick = RoundUp(state.tick, grid);
                    reached = true;
                } else {
                    event.tick = RoundUp(event.tick, grid);
                }
                if (reached) {
                    ExpireSkipExit(plan, state);
                    PassLoopEvents(state);
                    NoteStatus(result, state, FlowStatusAt(plan, state));
                }
            }
        }
        const unsigned int from = state.tick;
        const ControlEventScan scan = ScanForControlEvent(plan, state, from, target, request.conductorMode);
        if (scan.caesura) {
            StopAtCaesura(result, state, grid);
            return result;
        }
        if (scan.jump) {
            TakeJump(plan, state, scan.eventTick, request.jumpLimit);
            result.moves.push_back({ FlowMove::Kind::Jump, state.tick, state.preJumpTick });
            if (state.caesuraPending) {
                StopAtCaesura(result, state, grid);
                return result;
            }
            continue; // the same step from the jump's target
        }
        if (scan.redo) {
            continue;
        }
        if (scan.split) {
            result.moves.push_back({ FlowMove::Kind::Split, scan.eventTick, from });
            state.tick = scan.eventTick;
            stepTicks = target - scan.eventTick; // the rest of the step after the event
            continue;
        }
        // A position off the clock grid (a seek) never steps past the song's end.
        state.tick = std::min(target, std::max(request.endTick, from));
        result.settled = true;
        return result;
    }
    state.tick += stepTicks;
    result.settled = true;
    result.playing = state.tick < request.endTick + oneClock;
    return result;
}
