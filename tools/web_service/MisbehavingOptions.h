#pragma once

#include "MisbehavingService.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <optional>
#include <vector>

// The command-line options that run MisbehavingService in place of the test
// web service: --trickle-ms MS, --stream-bytes N, --no-length.
std::vector<QCommandLineOption> AddMisbehaviourOptions(QCommandLineParser& parser);
// The modes asked for, or nothing when none is.
std::optional<MisbehavingService::Modes> MisbehaviourOf(
    const QCommandLineParser& parser, const std::vector<QCommandLineOption>& options);
