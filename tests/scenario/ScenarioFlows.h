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

// What every flow of a test program needs of where it runs (a window manager,
// say). Where it is missing the program runs no flow and ends with
// kSkippedExitCode, which ctest reports as skipped (SKIP_RETURN_CODE): a
// program whose flows all skip themselves would be reported as passed.
struct Requirement {
    bool (*met)();
    const char* why;
};

constexpr int kSkippedExitCode = 77;

std::vector<Requirement>& Requirements();

struct RequirementRegistration {
    RequirementRegistration(bool (*met)(), const char* why) { Requirements().push_back({ met, why }); }
};

struct StageRegistration {
    StageRegistration(const char* name, void (*run)()) { Stages().push_back({ name, run }); }
};

} // namespace scenario

#define SCENARIO_FLOW(name)                                                                                  \
    static void name();                                                                                      \
    static const scenario::FlowRegistration name##Registration(#name, &name);                                \
    static void name()

// SCENARIO_FLOWS_NEED(check, "why"): every flow of the file needs `check()`.
#define SCENARIO_FLOWS_NEED(check, why)                                                                      \
    static const scenario::RequirementRegistration check##Requirement(&check, why)

#define SCENARIO_STAGE(name)                                                                                 \
    static void name();                                                                                      \
    static const scenario::StageRegistration name##Registration(#name, &name);                               \
    static void name()
