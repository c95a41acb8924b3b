#pragma once

// One caesura the show position is waiting at (an entry of the show control's
// countdown stack): where it is and how many conducted beats remain before the
// music goes on (0: the next continue or beat resumes).
class CountdownCaesura {
public:
    CountdownCaesura(unsigned int tick, int beats)
        : tick_(tick)
        , beats_(beats)
    {
    }
    unsigned int GetTickIndex() const { return tick_; }
    int GetBeats() const { return beats_; }

private:
    unsigned int tick_;
    int beats_;
};
