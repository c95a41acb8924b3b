#pragma once

#include <QString>

#include <cstdint>

namespace mivo::qt {

// One row of a song's events table in the report of the edits.
struct ReportEventRow {
    QString typeName; // HTML-escaped
    QString valueText; // may hold HTML
    QString inText;
    QString outText;
    int inOffset = 0; // ticks past the bar or beat below the start
    int outOffset = 0;
    std::uint32_t startTick = 0;
    std::uint32_t endTick = 0;
};

} // namespace mivo::qt
