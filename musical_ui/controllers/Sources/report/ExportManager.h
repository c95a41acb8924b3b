#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <kit/NumericStringCompare.h>
#include <kit/Types.h>
#include <osc_settings.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ReportEventRow.h"
#include "ReportHeaderInfo.h"

class Interface;
class QTextDocument;

namespace cmn {
class MivoEvent;
}
namespace mivo_midi {
struct ShowInfo;
}

namespace mivo {
class ShowManager;
}

namespace mivo::qt {

// Writes the report of the loaded show's edits as a PDF file: the changelog's
// header data, a table of contents, every song's edits and markers in tick order
// and the show's OSC destinations, built as one HTML text and printed through a
// QTextDocument with the icons drawn as vector pictures (SvgInlineObject).
//
// Every text of the changelog is written escaped, and the document loads no
// resource at all: a changelog from someone else cannot make the report read a
// file. The file appears at the target only when it was written completely.
//
// GUI thread only; Export blocks until the file is written.
class ExportManager {
public:
    using IconMap = QHash<QString, QString>;
    // Songs in the order the show numbers them ("2" before "10").
    using EventsBySong
        = std::map<std::string, std::vector<std::unique_ptr<cmn::MivoEvent>>, kit::NumericStringCompare>;

    ExportManager(std::shared_ptr<const mivo_midi::ShowInfo> showInfo,
        std::shared_ptr<mivo::ShowManager> showManager, std::shared_ptr<Interface> player,
        const mivo::osc::OscSettings& oscSettings, QString showName, QUrl target, QString displayName);

    // Builds and writes the report. Throws kit::IoError with a sentence for the
    // user when the file cannot be written (the target is then left as it was).
    void Export();

    ReportHeaderInfo BuildHeaderInfo();
    // The PDF's title: "Event Log Summary - " and the show's name.
    QString ReportTitle() const;
    void WritePdf(const QString& html, const QString& outputPath);

    // The icon keys and their resources for a product of that display name.
    static IconMap BuildIconMap(const QString& displayName);
    static void ReplaceImagesWithSvgObjects(QTextDocument& document, const IconMap& iconMap);

    // The sections of the report, in the order Export joins them.
    static QString HtmlHead();
    static QString HtmlTitleBlock();
    static QString HtmlDivider();
    static QString HtmlHeaderTable(const ReportHeaderInfo& info);
    QString HtmlTableOfContents();
    QString HtmlSongs();
    QString HtmlNetworkPaths();

    std::vector<ReportEventRow> BuildEventRows(
        const std::string& songNumber, const std::vector<std::unique_ptr<cmn::MivoEvent>>& events);
    static QString EventTypeName(const cmn::MivoEvent& event);
    QString EventValueText(const cmn::MivoEvent& event);
    static QString EventIconKey(const QString& typeName);
    static QString SongHeading(const std::string& songNumber,
        const std::map<std::string, std::string, kit::NumericStringCompare>& songNames);
    static QString SongAnchor(const std::string& songNumber);
    static QString PlaybackStateHtml(UInt8 attaccaState);
    static QString BarCellText(const QString& barText, int offset);

    // "MM-dd-yyyy hh:mm:ss t", the format of the report's dates.
    static const QString kDateFormat;

private:
    // The events, or the markers, of every song of the changelog.
    EventsBySong PanelEventsBySong();
    EventsBySong MarkersBySong();

    std::shared_ptr<const mivo_midi::ShowInfo> showInfo;
    std::shared_ptr<mivo::ShowManager> showManager;
    std::shared_ptr<Interface> player;
    QString showName;
    QUrl target;
    QString oscPortText;
    QString displayName;
};

} // namespace mivo::qt
