/*
 * Builds a PDF report of a show as HTML: a title and header table, a table of contents, one
 * section per song listing its changelog edits and markers in tick order, and the show's network
 * paths. Export drives the sequence: it gathers the header facts, concatenates the HTML parts, and
 * hands the result to WritePdf. WritePdf loads the HTML into a QTextDocument, gives every image a
 * blank picture, swaps the known icon names for inline SVG objects, sizes the pages, pushes lone
 * song headings onto the next page, and prints. The finished bytes are then written to the target
 * file in one step. The show info, show manager, player, target and display name passed to the
 * constructor are the only sources every step reads.
 */
#include "ExportManager.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/NetworkPath.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/codes/MivoEventCodes.h>
#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_player_core/Interface.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

#include "EventTexts.h"
#include "ShowManager.h"
#include "SvgInlineObject.h"

// The report's own pictures, an object library of their own: whoever writes a
// report has them.
static void InitReportImages()
{
    // Registers the named compiled-in resource set, so the ":/images/..." paths resolve before
    // BuildIconMap checks whether they exist.
    Q_INIT_RESOURCE(musical_ui_report_images);
}

namespace mivo::qt {

namespace {

QString Escaped(const std::string& text)
{
    // Escapes <, >, & and quotes, so show and changelog text is shown as text and never read as
    // markup.
    return QString::fromStdString(text).toHtmlEscaped();
}

// The report's start and end ticks of an event: points use their own tick for both.
std::pair<std::uint32_t, std::uint32_t> EventTicks(const cmn::MivoEvent& event)
{
    // For these three codes, In and Out get the same tick, so BarCellText gives both cells the
    // same text and HtmlSongs blanks the Out cell.
    switch (event.code()) {
    case 'E':
    case 'N':
    case 'S':
        return { event.abs_time(), event.abs_time() };
    default:
        return { event.start(), event.end() };
    }
}

QString RowClass(std::size_t rowNumber)
{
    // Rows are numbered from 1, so row 1 gets rowA (grey #EEEEEE in the style sheet) and row 2
    // gets rowB (white); the stripes begin grey.
    return rowNumber % 2 == 1 ? QStringLiteral("rowA") : QStringLiteral("rowB");
}

// A file name the player gives is bare; anything else is not looked at.
ExportManager::EventsBySong InShowOrder(
    std::map<std::string, std::vector<std::unique_ptr<cmn::MivoEvent>>> bySong)
{
    // The input map compares song numbers as plain strings, so "10" sorts before "2" there.
    // Callers iterate in the order of the EventsBySong this returns instead. The events are moved
    // out, which leaves the by-value argument holding empty vectors.
    ExportManager::EventsBySong ordered;
    for (auto& [songNumber, events] : bySong) {
        ordered.emplace(songNumber, std::move(events));
    }
    return ordered;
}

bool IsBareFileName(const std::string& name)
{
    // Rejects an empty name, "." and "..", and any name containing '/'. So "log.json" is joined to
    // the show directory, while "sub/log.json" leaves the log date empty.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Every image the document names gets an empty picture of its own before the
// layout asks for it, so the document never reads a file itself: a picture a
// changelog names must not be fetched from this machine. The report's own
// icons are drawn as vector objects instead (ReplaceImagesWithSvgObjects).
void RefuseOutsideImages(QTextDocument& document)
{
    // A single 1x1 transparent image serves as the resource for every image name.
    QImage empty(1, 1, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QString name = format.toImageFormat().name();
                // Registered under both the encoded and the plain URL form of the name, so
                // whichever form the layout builds for its lookup finds this picture rather than
                // falling through to a load.
                document.addResource(QTextDocument::ImageResource, QUrl::fromEncoded(name.toUtf8()), empty);
                document.addResource(QTextDocument::ImageResource, QUrl(name), empty);
            }
        }
    }
}

// The block of a song's section heading ("<div id='song_...'>").
bool IsSongHeading(const QTextBlock& block)
{
    // The id of the songHeader div becomes an anchor on the block's first fragment, so only that
    // fragment is checked.
    const QTextBlock::iterator first = block.begin();
    if (first.atEnd()) {
        return false;
    }
    const QStringList anchors = first.fragment().charFormat().anchorNames();
    return std::any_of(anchors.begin(), anchors.end(),
        [](const QString& anchor) { return anchor.startsWith(QLatin1String("song_")); });
}

// What a song's heading must share its page with: the first row of the song's
// table of edits, or the line saying it has none; invalid when neither follows.
QTextBlock FirstEventLine(const QTextBlock& heading)
{
    // A threshold of 5 skips the two-column playback-state table that follows each heading. The
    // event table has six columns, because the Type header spans two.
    constexpr int kEventTableColumns = 5;
    for (QTextBlock block = heading.next(); block.isValid(); block = block.next()) {
        if (IsSongHeading(block)) {
            break;
        }
        if (QTextTable* table = QTextCursor(block).currentTable();
            table != nullptr && table->columns() >= kEventTableColumns) {
            // Rows counted as header rows (the thead row) are skipped so that the first data row
            // is chosen; a table with no data rows falls back to its first block.
            const int firstRow = table->format().headerRowCount();
            return firstRow < table->rows() ? table->cellAt(firstRow, 0).firstCursorPosition().block()
                                            : block;
        }
        // This must match, character for character, the text HtmlSongs writes for a song with no
        // rows.
        if (block.text() == QLatin1String("No events for this song")) {
            return block;
        }
    }
    return {};
}

// A song's heading left alone at the foot of a page goes to the next page,
// where its edits begin. The document is laid out in pages already.
void KeepSongHeadingsWithTheirEdits(QTextDocument& document)
{
    const qreal pageHeight = document.pageSize().height();
    // A page height of zero or less means the document is not paged, so there are no page ends to
    // check.
    if (pageHeight <= 0) {
        return;
    }
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // Turns a y in document coordinates into a page index: with a height of 800, y = 1650 gives
    // page 2.
    const auto pageOf = [pageHeight](qreal y) { return static_cast<int>(y / pageHeight); };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!IsSongHeading(block)) {
            continue;
        }
        const QTextBlock first = FirstEventLine(block);
        if (!first.isValid()) {
            continue;
        }
        // Asked in order: a break placed for one heading moves those after it.
        const QRectF heading = layout->blockBoundingRect(block);
        const QRectF line = layout->blockBoundingRect(first);
        // Subtracting 1 keeps a line that ends exactly on a page edit on the page above it: with a
        // height of 800, a bottom of 800 becomes 799, which is page 0.
        if (pageOf(heading.top()) != pageOf(line.bottom() - 1)) {
            QTextBlockFormat format = block.blockFormat();
            // OR-ed into the existing policy, so a break-after already set on the heading is kept.
            format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
        }
    }
}

// The file a chosen address names: a file URL, or a path given without a scheme
// (a file dialog passes on what was typed). Throws for anything else.
QString TargetPath(const QUrl& target)
{
    // A file URL gives its local path. A text without a scheme, such as "/home/show/report.pdf",
    // gives its path as typed. Any other scheme, such as http, throws before any HTML is built.
    if (target.isLocalFile()) {
        return target.toLocalFile();
    }
    if (target.scheme().isEmpty() && !target.path().isEmpty()) {
        return target.path();
    }
    throw kit::IoError(
        QStringLiteral("The report can only be written to a file on this computer, not to \"%1\".")
            .arg(target.toDisplayString())
            .toStdString());
}

} // namespace

// Month first, then a 24-hour time and the time zone; the same format serves the log date and the
// export date.
const QString ExportManager::kDateFormat = QStringLiteral("MM-dd-yyyy hh:mm:ss t");

// The OSC listen port is turned into text once here, for the Network Paths section.
ExportManager::ExportManager(std::shared_ptr<const mivo_midi::ShowInfo> showInfo,
    std::shared_ptr<mivo::ShowManager> showManager, std::shared_ptr<Interface> player,
    const mivo::osc::OscSettings& oscSettings, QString showName, QUrl target, QString displayName)
    : showInfo(std::move(showInfo))
    , showManager(std::move(showManager))
    , player(std::move(player))
    , showName(std::move(showName))
    , target(std::move(target))
    , oscPortText(QString::number(oscSettings.oscListenPort))
    , displayName(std::move(displayName))
{
    InitReportImages();
}

void ExportManager::Export()
{
    // Built first, because TargetPath throws at its end and so stops an export with an unusable
    // target before the rest of the work.
    const ReportHeaderInfo info = BuildHeaderInfo();
    QString html;
    html += HtmlHead();
    html += HtmlTitleBlock();
    html += HtmlDivider();
    html += HtmlHeaderTable(info);
    html += HtmlDivider();
    html += HtmlTableOfContents();
    html += HtmlDivider();
    // HtmlTableOfContents and HtmlSongs each ask the player for the panel events separately, so
    // both see the same song list only if the show does not change between the two calls.
    html += HtmlSongs();
    html += HtmlDivider();
    html += HtmlNetworkPaths();
    html += QStringLiteral("</body></html>");
    WritePdf(html, info.outputPath);
}

QString ExportManager::ReportTitle() const
{
    // What a PDF reader names the document by: the report's own title line.
    return showName.isEmpty() ? QStringLiteral("Event Log Summary")
                              : QStringLiteral("Event Log Summary - ") + showName;
}

ReportHeaderInfo ExportManager::BuildHeaderInfo()
{
    ReportHeaderInfo info;
    info.showName = showName;
    // Without show info, the customer and account cells stay empty.
    if (showInfo) {
        info.customerName = Escaped(showInfo->accountHolder);
        info.accountId = Escaped(showInfo->accountId);
    }
    const cmn::MIVOVersion version = showManager->GetEditorForEditing()->GetVersion();
    // For example, major 3 and minor 2 give "3.2".
    info.version = QStringLiteral("%1.%2").arg(version.GetMajor()).arg(version.GetMinor()).toHtmlEscaped();

    // The changelog in use is a file of the show folder, named by its bare name.
    const std::string changelogName = player->GetChangelogFilename();
    if (IsBareFileName(changelogName)) {
        const auto path = std::filesystem::path(player->GetShowDirectory()) / changelogName;
        const QFileInfo file(QString::fromStdString(path.string()));
        if (file.isFile()) {
            // The changelog file's modification time, in local time. The Log Date cell stays empty
            // when the name is not bare or no such file exists.
            info.logDate = file.lastModified().toLocalTime().toString(kDateFormat).toHtmlEscaped();
        }
    }
    info.exportDate = QDateTime::currentDateTime().toString(kDateFormat).toHtmlEscaped();
    info.outputPath = TargetPath(target);
    return info;
}

ExportManager::IconMap ExportManager::BuildIconMap(const QString& displayName)
{
    IconMap map;
    // The display name chooses between two logo files. The logo is mapped only if it exists among
    // the resources; otherwise "mivo-logo" is unmapped, so it keeps the blank picture and
    // ReplaceImagesWithSvgObjects only logs it.
    const QString logo = displayName == QStringLiteral("Cor|vane") ? QStringLiteral(":/images/cv_icon.svg")
                                                                   : QStringLiteral(":/images/bw_icon.svg");
    if (QFile::exists(logo)) {
        map.insert(QStringLiteral("mivo-logo"), logo);
    }
    // Note heads 1 to 32 are mapped only when their file exists. EventValueText builds
    // "notehead-N" from any parsed number, so a value such as 64 with no file stays blank.
    for (int number = 1; number <= 32; ++number) {
        const QString notehead = QStringLiteral(":/images/notehead-%1.svg").arg(number);
        if (QFile::exists(notehead)) {
            map.insert(QStringLiteral("notehead-%1").arg(number), notehead);
        }
    }
    // These icons are inserted without an existence check.
    map.insert(QStringLiteral("icon-click"), QStringLiteral(":/images/click_event.svg"));
    map.insert(QStringLiteral("icon-cut"), QStringLiteral(":/images/cut_event_black.svg"));
    // The edit panel's tempo icon is drawn for a dark background.
    map.insert(QStringLiteral("icon-tempo"), QStringLiteral(":/images/tempo_event_black.svg"));
    map.insert(QStringLiteral("icon-transpose"), QStringLiteral(":/images/transpose_event.svg"));
    map.insert(QStringLiteral("icon-repeat"), QStringLiteral(":/images/repeat_event.svg"));
    map.insert(QStringLiteral("icon-vamp"), QStringLiteral(":/images/vamp_event.svg"));
    map.insert(QStringLiteral("icon-marker"), QStringLiteral(":/images/marker_black.svg"));
    map.insert(QStringLiteral("icon-fermata"), QStringLiteral(":/images/fermata_event.svg"));
    map.insert(QStringLiteral("icon-osc"), QStringLiteral(":/images/lan_black.svg"));
    map.insert(QStringLiteral("icon-caesura"), QStringLiteral(":/images/caesura.svg"));
    map.insert(QStringLiteral("icon-check"), QStringLiteral(":/images/check.svg"));
    map.insert(QStringLiteral("icon-skip"), QStringLiteral(":/images/x.svg"));
    map.insert(QStringLiteral("icon-continue"), QStringLiteral(":/images/down.svg"));
    return map;
}

void ExportManager::WritePdf(const QString& html, const QString& outputPath)
{
    const IconMap iconMap = BuildIconMap(displayName);

    QTextDocument document;
    // The HTML must be loaded before the image walks below have fragments to visit.
    document.setHtml(html);
    // This runs before anything asks the layout for an image, so no picture named in the HTML is
    // loaded from disk.
    RefuseOutsideImages(document);

    // Registered on this document's layout under kObjectType; the fragments rewritten next name
    // that type and carry the icon key and size as properties.
    auto* svgObject = new SvgInlineObject(iconMap, document.documentLayout());
    document.documentLayout()->registerHandler(SvgInlineObject::kObjectType, svgObject);
    ReplaceImagesWithSvgObjects(document, iconMap);

    // Made whole in memory, then written beside the target and renamed into
    // place, so a failed export leaves no broken report behind.
    QByteArray pdf;
    // The PDF is written into this byte array; the writer lives only inside the block below, so it
    // is gone before the bytes are taken.
    QBuffer file(&pdf);
    file.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&file);
        writer.setTitle(ReportTitle());
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Resolution is set to 1000 dots per inch, with 0.75-inch margins on all sides of an A4
        // page.
        writer.setResolution(1000);
        writer.setPageMargins(QMarginsF(0.75, 0.75, 0.75, 0.75), QPageLayout::Inch);
        // The page size must be set before KeepSongHeadingsWithTheirEdits, which reads
        // pageSize().height() and does nothing when it is zero or less.
        document.setPageSize(writer.pageLayout().fullRectPoints().size());
        KeepSongHeadingsWithTheirEdits(document);
        document.print(&writer);
    }
    try {
        kit::WriteFileAtomically(outputPath.toStdString(),
            std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
    } catch (const kit::IoError& error) {
        // The write error is thrown again with the target path added, so the message names the
        // file.
        throw kit::IoError(QStringLiteral("The report could not be written to %1: %2")
                               .arg(outputPath, error.what())
                               .toStdString());
    }
}

void ExportManager::ReplaceImagesWithSvgObjects(QTextDocument& document, const IconMap& iconMap)
{
    // Collected first: replacing a fragment changes the blocks being walked.
    struct Replacement {
        int position;
        int length;
        QTextCharFormat format;
    };
    std::vector<Replacement> replacements;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only image fragments are candidates; plain text and invalid fragments are skipped.
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) {
                continue;
            }
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QString key = image.name();
            // An unmapped name is left as an image, so it shows the blank picture from
            // RefuseOutsideImages.
            if (!iconMap.contains(key)) {
                qDebug() << "  -> no SVG mapping for key" << key;
                continue;
            }
            const bool isLogo = key == QStringLiteral("mivo-logo");
            double height = image.height();
            if (height <= 0) {
                // Default sizes when the image gives none: the logo is 35, "icon-" keys are 12,
                // and other keys such as note heads are 10. So "icon-cut" becomes 12 by 12 and the
                // logo 35 by 35.
                height = isLogo ? 35 : key.startsWith(QStringLiteral("icon-")) ? 12 : 10;
            }
            double width = image.width();
            if (width <= 0) {
                // Keys other than the logo are drawn square, as wide as they are high.
                width = isLogo ? 35 : height;
            }
            QTextCharFormat format;
            format.setObjectType(SvgInlineObject::kObjectType);
            format.setProperty(SvgInlineObject::kKeyProperty, key);
            format.setProperty(SvgInlineObject::kWidthProperty, width);
            format.setProperty(SvgInlineObject::kHeightProperty, height);
            // Only position, length and the new format are kept, since fragments go stale once the
            // document is edited.
            replacements.push_back({ fragment.position(), fragment.length(), format });
        }
    }
    // From the end, so the positions still to come stay valid; in one edit block,
    // so the document is laid out again once, not once per icon.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        // Equal pictures side by side share one fragment: one object each.
        cursor.insertText(QString(it->length, QChar::ObjectReplacementCharacter), it->format);
    }
    cursor.endEditBlock();
}

QString ExportManager::HtmlHead()
{
    // A fixed style sheet that the class names in the other HTML parts refer to: header,
    // songHeader, meta, muted, events, rowA, rowB, metaPlain, k, v, num and the spacers.
    return QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset='utf-8'><style>"
        "body { font-family: Arial, sans-serif; font-size: 9pt; color: #111; }"
        ".header { width: 100%; margin-bottom: 11pt; }"
        ".header td { border: none; padding: 0; vertical-align: middle; }"
        ".songHeader { font-size: 15pt; margin: 5pt 0 6pt 0; font-weight: 600; margin-bottom: 2pt; }"
        ".meta { color: #555; margin: 0; }"
        ".muted { color: #666; }"
        "table.events { width: 100%; border-collapse: collapse; margin-bottom: 0; }"
        "table.events th, table.events td { border: 1px solid #DDD; padding: 6px 8px; vertical-align: top; }"
        "table.events th { background: #FFFFFF; border-color: #B7D7F0; text-align: left; }"
        ".songHeaderSpacer { height: 1pt; }"
        "table.events tr.rowA td { background: #EEEEEE; }"
        "table.events tr.rowB td { background: #FFFFFF; }"
        "table.events thead tr th { background: #FFFFFF; }"
        "table.metaPlain { width: 100%; border-collapse: collapse; margin: 8pt 0 12pt 0; }"
        "table.metaPlain td { border: none; padding: 1pt 6pt; vertical-align: top; }"
        "table.metaPlain td.k { font-weight: 700; white-space: nowrap; width: 120pt; padding-left: 0; }"
        "table.metaPlain td.v { padding-left: 10pt; }"
        ".num { text-align: right; white-space: nowrap; }"
        ".songSpacer { height: 18pt; }"
        "</style></head><body>");
}

QString ExportManager::HtmlTitleBlock()
{
    // The image source "mivo-logo" is the key BuildIconMap may map to the logo file.
    return QStringLiteral(
        "<table class='header' style='width:100%; border-collapse:collapse; margin:0 0 10pt 0;'><tr>"
        "<td style='white-space:nowrap; vertical-align:middle; padding-right:12pt;'>"
        "<img src='mivo-logo' style='height:28pt; width:auto; display:block;'/></td>"
        "<td style='white-space:nowrap; vertical-align:middle; text-align:left;'>"
        "<span style='font-size:22pt; font-weight:700; line-height:1;'>Event Log Summary</span></td>"
        "<td style='width:100%;'></td>"
        "</tr></table>");
}

QString ExportManager::HtmlDivider()
{
    // A line of 52 underscores serves as the divider between sections.
    return QStringLiteral("<p class='meta'>%1<br/></p>").arg(QString(52, QLatin1Char('_')));
}

QString ExportManager::HtmlHeaderTable(const ReportHeaderInfo& info)
{
    const auto row = [](const QString& key, const QString& value) {
        // A single arg pass puts key and value in together. Values must already be escaped: the
        // show name is escaped here, and the others in BuildHeaderInfo.
        return QStringLiteral("<tr><td class='k'>%1</td><td class='v'>%2</td></tr>").arg(key, value);
    };
    QString html = QStringLiteral("<table class='metaPlain'>");
    html += row(QStringLiteral("Show Name"), info.showName.toHtmlEscaped());
    html += row(QStringLiteral("Customer Name     "), info.customerName);
    html += row(QStringLiteral("Account ID"), info.accountId);
    html += row(QStringLiteral("Version"), info.version);
    html += row(QStringLiteral("Log Date"), info.logDate);
    html += row(QStringLiteral("Today's Date"), info.exportDate);
    html += QStringLiteral("</table>");
    return html;
}

QString ExportManager::HtmlTableOfContents()
{
    const EventsBySong eventsBySong = PanelEventsBySong();
    const auto songNames = player->GetSongNamesBySongNumber();
    QString html = QStringLiteral(
        "<div class='songHeader'>Table of Contents</div><div class='songHeaderSpacer'>&nbsp;</div>"
        "<table class='metaPlain'>");
    // Each link target uses the same SongAnchor as the section div in HtmlSongs, so a link lands
    // on that song's heading.
    for (const auto& [songNumber, events] : eventsBySong) {
        html += QStringLiteral("<tr><td class='v'><a href='#%1'>%2</a></td></tr>")
                    .arg(SongAnchor(songNumber), SongHeading(songNumber, songNames));
    }
    html += QStringLiteral("</table>");
    return html;
}

QString ExportManager::HtmlSongs()
{
    EventsBySong eventsBySong = PanelEventsBySong();
    EventsBySong markersBySong = MarkersBySong();
    // Markers are merged only into songs that have panel events, so a song with markers alone gets
    // no section and no table-of-contents line.
    for (auto& [songNumber, events] : eventsBySong) {
        const auto markers = markersBySong.find(songNumber);
        if (markers != markersBySong.end()) {
            // Markers are appended after the panel events; BuildEventRows then sorts all of them
            // by tick.
            std::move(markers->second.begin(), markers->second.end(), std::back_inserter(events));
        }
    }
    const auto songNames = player->GetSongNamesBySongNumber();

    QString html;
    for (const auto& [songNumber, events] : eventsBySong) {
        const std::vector<ReportEventRow> rows = BuildEventRows(songNumber, events);
        html += QStringLiteral("<div id='%1' class='songHeader'>%2</div>")
                    .arg(SongAnchor(songNumber), SongHeading(songNumber, songNames));
        // The song's attacca state becomes the Playback State line, or nothing for an unknown
        // state.
        html += PlaybackStateHtml(player->GetAttacca(songNumber));
        html += QStringLiteral("<div class='songHeaderSpacer'>&nbsp;</div>");
        if (rows.empty()) {
            html += QStringLiteral(
                "<div class='noEvents'>No events for this song</div><div class='songSpacer'>&nbsp;</div>");
            continue;
        }
        html += QStringLiteral("<table class='events'><thead><tr>"
                               "<th style='width:6%;'>#</th>"
                               "<th colspan='2' style='text-align:center;padding-right: 33px;'>Type</th>"
                               "<th style='width:22%;'>In</th>"
                               "<th style='width:22%;'>Out</th>"
                               "<th style='width:20%;'>Value</th>"
                               "</tr></thead><tbody>");
        std::size_t rowNumber = 0;
        for (const ReportEventRow& row : rows) {
            ++rowNumber;
            const QString inCell = BarCellText(row.inText, row.inOffset);
            QString outCell = BarCellText(row.outText, row.outOffset);
            // When both cells match, as for a point event or a span inside one bar position, the
            // Out cell is left blank.
            if (outCell == inCell) {
                outCell = QStringLiteral("    ");
            }
            // One pass of arg: a "%1" inside a value stays text.
            html += QStringLiteral("<tr class='%1'><td class='num'>%2</td><td>%3</td><td>%4</td><td>%5</td>"
                                   "<td>%6</td><td class='num'>%7</td></tr>")
                        .arg(RowClass(rowNumber), QString::number(rowNumber),
                            QStringLiteral("<img src='%1'>").arg(EventIconKey(row.typeName)),
                            QStringLiteral("<b>%1</b>").arg(row.typeName), inCell, outCell, row.valueText);
        }
        html += QStringLiteral("</tbody></table><div class='songSpacer'>&nbsp;</div>");
    }
    return html;
}

ExportManager::EventsBySong ExportManager::PanelEventsBySong()
{
    return InShowOrder(player->GetChangeLogPanelEventsForAllSongs());
}

ExportManager::EventsBySong ExportManager::MarkersBySong()
{
    return InShowOrder(player->GetMarkersForAllSongs());
}

QString ExportManager::HtmlNetworkPaths()
{
    // Read from the editor's copy of the show.
    const CL::NetworkPathVectorT networks = showManager->GetEditorForEditing()->GetNetworks();
    QString html = QStringLiteral(
        "<div class='songHeader'>Network Paths</div><div class='songHeaderSpacer'>&nbsp;</div>"
        "<div class='meta'><b>Osc Listening Port: %1</div><div class='songHeaderSpacer'>&nbsp;</div>")
                       .arg(oscPortText);
    if (networks.empty()) {
        html += QStringLiteral(
            "<div class='noEvents'>No networks defined</div><div class='songSpacer'>&nbsp;</div>");
        return html;
    }
    html += QStringLiteral(
        "<table class='events'><thead><tr>"
        "<th style='width:6%;'>#</th><th style='width:34%;'>Name</th><th style='width:12%;'>Mode</th>"
        "<th style='width:36%;'>IP Address</th><th style='width:12%;'>Port</th>"
        "</tr></thead><tbody>");
    std::size_t rowNumber = 0;
    for (const CL::NetworkPath& network : networks) {
        ++rowNumber;
        // The name and IP address are escaped, and the mode reads tcp or udp from IsTcp.
        html += QStringLiteral("<tr class='%1'><td>%2</td><td><b>%3</b></td><td>%4</td><td>%5</td>"
                               "<td class='num'>%6</td></tr>")
                    .arg(RowClass(rowNumber), QString::number(rowNumber), Escaped(network.Name),
                        network.IsTcp ? QStringLiteral("tcp") : QStringLiteral("udp"),
                        Escaped(network.IpAddress), QString::number(network.Port));
    }
    html += QStringLiteral("</tbody></table><div class='songSpacer'>&nbsp;</div>");
    return html;
}

std::vector<ReportEventRow> ExportManager::BuildEventRows(
    const std::string& songNumber, const std::vector<std::unique_ptr<cmn::MivoEvent>>& events)
{
    CL::Editor* editor = showManager->GetEditorForEditing();
    // Returns the distance from the lower bar-beat tick when that value is present and nonzero,
    // and 0 otherwise. For example, tick 1000 with a lower tick of 960 gives 40, shown as "|40".
    const auto offsetOf = [&](std::uint32_t tick) {
        const std::optional<std::uint32_t> lower = editor->GetLowerBarBeatTickOrZeroIfExact(songNumber, tick);
        return lower && *lower != 0 ? static_cast<int>(tick - *lower) : 0;
    };
    const auto barText = [&](std::uint32_t tick) {
        // The tick is floored to its bar-beat tick first, so the player's bar text names the
        // position that the offset counts from.
        return QString::fromStdString(
            player->GetBarString(songNumber, editor->GetBarBeatFloorTick(songNumber, tick)));
    };

    std::vector<ReportEventRow> rows;
    rows.reserve(events.size());
    for (const auto& event : events) {
        ReportEventRow row;
        row.typeName = EventTypeName(*event);
        std::tie(row.startTick, row.endTick) = EventTicks(*event);
        row.inOffset = offsetOf(row.startTick);
        row.outOffset = offsetOf(row.endTick);
        row.inText = barText(row.startTick);
        row.outText = barText(row.endTick);
        row.valueText = EventValueText(*event);
        rows.push_back(std::move(row));
    }
    // Sorted by start tick, then by end tick: (960,1920) comes before (960,2880), which comes
    // before (1200,1200).
    std::sort(rows.begin(), rows.end(), [](const ReportEventRow& a, const ReportEventRow& b) {
        return std::tie(a.startTick, a.endTick) < std::tie(b.startTick, b.endTick);
    });
    return rows;
}

QString ExportManager::EventTypeName(const cmn::MivoEvent& event)
{
    // The escaped name is also the lookup key in EventIconKey, so those keys must match the names
    // after escaping.
    return event_texts::KindName(event.code(), event_texts::Place::Report).toHtmlEscaped();
}

QString ExportManager::EventValueText(const cmn::MivoEvent& event)
{
    switch (event.code()) {
    case 'E':
        // The marker's name is the changelog's text: written as text, never as markup.
        return Escaped(event.value());
    case 'L': {
        bool isNumber = false;
        // The value is trimmed and read as a base-10 integer: " 8 " gives note head 8, and text
        // that is not a number gives an empty cell.
        const int resolution = QString::fromStdString(event.value()).trimmed().toInt(&isNumber, 10);
        if (!isNumber) {
            return QString();
        }
        return QStringLiteral(
            "<img src='notehead-%1' style='height:10pt; width:auto; vertical-align:middle;'/>")
            .arg(resolution);
    }
    case 'S': {
        const CL::OscProperties& osc = event.osc_properties();
        const CL::NetworkPathVectorT networks = showManager->GetEditorForEditing()->GetNetworks();
        // The message is shown with the name of the network whose id matches; with no matching
        // network, the message is shown alone.
        const auto network = std::find_if(networks.begin(), networks.end(),
            [&](const CL::NetworkPath& path) { return path.NetworkId == osc.NetworkId; });
        if (network == networks.end()) {
            return Escaped(osc.Message);
        }
        return QStringLiteral("Send \"%1\" to \"%2\"").arg(Escaped(osc.Message), Escaped(network->Name));
    }
    default:
        return event_texts::ValueText(event, event_texts::Place::Report);
    }
}

QString ExportManager::EventIconKey(const QString& typeName)
{
    static const QHash<QString, QString> keys {
        { QStringLiteral("Vamp"), QStringLiteral("icon-vamp") },
        { QStringLiteral("Repeat"), QStringLiteral("icon-repeat") },
        { QStringLiteral("Cut"), QStringLiteral("icon-cut") },
        { QStringLiteral("Transpose"), QStringLiteral("icon-transpose") },
        { QStringLiteral("Scale Tempo"), QStringLiteral("icon-tempo") },
        { QStringLiteral("Marker"), QStringLiteral("icon-marker") },
        { QStringLiteral("Click"), QStringLiteral("icon-click") },
        { QStringLiteral("Skip"), QStringLiteral("icon-fermata") },
        { QStringLiteral("Caesura"), QStringLiteral("icon-caesura") },
        { QStringLiteral("Osc"), QStringLiteral("icon-osc") },
    };
    // A name that is not listed gives an empty key, which has no SVG mapping and so shows a blank
    // image.
    return keys.value(typeName);
}

QString ExportManager::SongHeading(const std::string& songNumber,
    const std::map<std::string, std::string, kit::NumericStringCompare>& songNames)
{
    const auto title = songNames.find(songNumber);
    // A missing or empty title gives just "Song 7".
    if (title != songNames.end() && !title->second.empty()) {
        return QStringLiteral("Song %1: %2").arg(Escaped(songNumber), Escaped(title->second));
    }
    return QStringLiteral("Song %1").arg(Escaped(songNumber));
}

QString ExportManager::SongAnchor(const std::string& songNumber)
{
    // The "song_" prefix is what IsSongHeading looks for when keeping headings with their edits;
    // for example, "12" gives "song_12".
    return QStringLiteral("song_%1").arg(Escaped(songNumber));
}

QString ExportManager::PlaybackStateHtml(UInt8 attaccaState)
{
    QString key;
    // States 0, 1 and 2 map to the check, down and x icons; any other value leaves the line out.
    switch (attaccaState) {
    case 0:
        key = QStringLiteral("icon-check");
        break;
    case 1:
        key = QStringLiteral("icon-continue");
        break;
    case 2:
        key = QStringLiteral("icon-skip");
        break;
    default:
        return QString();
    }
    return QStringLiteral("<table cellspacing='0' cellpadding='0' style='margin:2pt 0 6pt 0;'><tr>"
                          "<td style='font-size:9pt; padding-right:8pt;'>Playback State: </td>"
                          "<td><img src='%1' width='12' height='12'/></td></tr></table>")
        .arg(key);
}

QString ExportManager::BarCellText(const QString& barText, int offset)
{
    QString text = barText;
    // Asterisks are dropped from the bar text. A nonzero offset is then added in grey, so "5*"
    // with an offset of 40 becomes "5" followed by "|40".
    text.remove(QLatin1Char('*'));
    if (offset != 0) {
        return QStringLiteral("%1<span class='muted'>|%2</span>").arg(text, QString::number(offset));
    }
    return text;
}

} // namespace mivo::qt
