#pragma once

#include <QString>

namespace mivo::qt {

// The header data of the report of the edits. All texts but showName and
// outputPath are HTML-escaped already; showName is escaped where it is written.
struct ReportHeaderInfo {
    QString showName;
    QString customerName;
    QString accountId;
    QString version;
    QString logDate;
    QString exportDate;
    QString outputPath;
};

} // namespace mivo::qt
