#pragma once

// The table of flows: each SCENARIO_FLOW in a *_flows.cpp file adds a row,
// run as one data row of the Qt Test function `flow` (see ScenarioRig.h).
// Beside it the table of stages: each SCENARIO_STAGE is a piece of a flow that
// runs in a child process, another copy of the program (see OtherCopy.h).

#include <functional>
#include <vector>

namespace scenario {

struct Flow {
    const char* name;
    void (*run)();
};

// The flows of this test program, in the order they were registered.
std::vector<Flow>& Flows();

struct FlowRegistration {
    FlowRegistration(const char* name, void (*run)()) { Flows().push_back({ name, run }); }
};

// The stages of this test program.
std::vector<Flow>& Stages();

struct StageRegistration {
    StageRegistration(const char* name, void (*run)()) { Stages().push_back({ name, run }); }
};

} // namespace scenario

#define SCENARIO_FLOW(name)                                                                                  \
    static void name();                                                                                      \
    static const scenario::FlowRegistration name##Registration(#name, &name);                                \
    static void name()

#define SCENARIO_STAGE(name)                                                                                 \
    static void name();                                                                                      \
    static const scenario::StageRegistration name##Registration(#name, &name);                               \
    static void name()
