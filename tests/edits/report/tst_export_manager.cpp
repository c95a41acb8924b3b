/*
 * Qt Test suite for ExportManager, which writes a loaded show's changelog as a PDF report. Most
 * tests load a show, either the demo show or a small one written into a per-test temporary folder.
 * They then build an exporter, export, and read the PDF back with the poppler tools pdftotext,
 * pdfimages and pdfinfo to check text order, embedded images, page size and title. Other tests
 * call the static icon helpers directly on a QTextDocument. init makes a fresh folder, and cleanup
 * releases exporter, show manager, player and folder in that order.
 */
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <kit/Exceptions.h>
#include <mivo_core/CL/Caesura.h>
#include <mivo_core/CL/Click.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Fermata.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_core/CL/Repeat.h>
#include <mivo_core/CL/TempoScale.h>
#include <mivo_core/CL/Transpose.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_player_core/Interface.h>

#include <memory>

#include "ExportManager.h"
#include "FrameTestShow.h"
#include "InterfaceTestShow.h"
#include "ShowManager.h"
#include "SvgInlineObject.h"

namespace {

// Ticks of one 4/4 bar at 480 per beat. Bars show 1-based in the report, so Transpose(3 * kBar, 4
// * kBar), starting at tick 5760, is the row "4 Transpose 4 5".
constexpr std::uint32_t kBar = 4 * 480;
constexpr std::uint32_t kBeat = 480;

// What a reader of the PDF gets: its text with every run of blanks as one space.
QString PdfText(const QString& pdf)
{
    QProcess process;
    // -layout keeps the page's columns, and "-" sends the text to standard output. A timeout or
    // failure returns an empty string, so later checks fail instead of reading a partial text.
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return QString();
    }
    // Collapsing blanks lets expectations use single spaces however the layout pads the columns.
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// The raster images the PDF holds, one "width x height" per image.
QStringList PdfImageSizes(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf });
    // The exit code is not checked; a failed run gives no output and so an empty list.
    process.waitForFinished(60000);
    QStringList sizes;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The first two lines of `pdfimages -list` are headers. In each image row, columns 3 and 4 are
    // width and height.
    for (const QString& line : lines.mid(2)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        if (columns.size() > 4) {
            sizes.append(columns[3] + QStringLiteral(" x ") + columns[4]);
        }
    }
    return sizes;
}

// The PDF's pages as a reader gets them, each with every run of blanks as one space.
QStringList PdfPages(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    // pdftotext ends each page with a form feed, so splitting on it gives one entry per page, plus
    // a trailing empty one.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    for (QString& page : pages) {
        page = page.simplified();
    }
    return pages;
}

// How many pixels of the picture, drawn 48 pixels high on white, are darker than `below`.
int InkOnWhite(QSvgRenderer& renderer, int below = 250)
{
    // The renderer scales the SVG to fill the whole 48 by 48 image.
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A gray level below `below` counts as ink. The default of 250 ignores only near-white
            // pixels, while 128 counts only clearly dark ones.
            ink += qGray(image.pixel(x, y)) < below ? 1 : 0;
        }
    }
    return ink;
}

// Every text of `expected` is found in `text`, each after the one before.
bool InOrder(const QString& text, const QStringList& expected, QString* missing)
{
    // Each search starts after the end of the previous match, so a text listed twice must occur
    // twice. In the demo test, a song title is matched first in the table of contents and then at
    // its section.
    qsizetype from = 0;
    for (const QString& part : expected) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0) {
            *missing = part;
            return false;
        }
        from = at + part.size();
    }
    return true;
}

} // namespace

// The report of the edits as a reader of the PDF sees it, on the demo show and on
// shows the test writes.
class ExportManagerTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test writes into a new folder, which cleanup removes.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void cleanup()
    {
        // The exporter goes first, then the show manager built on the player, then the player. The
        // folder goes last, after everything that used its files.
        exporter.reset();
        showManager.reset();
        player.reset();
        dir.reset();
    }

    void demoShowReportHasItsSectionsInOrder()
    {
        interface_test::TempFolder folder;
        const std::string show = interface_test::CopyDemoShow(folder);
        // CopyDemoShow returns an empty path when the build has no demo show.
        if (show.empty()) {
            QSKIP("this build has no demo show");
        }
        Load(show);
        const QString pdf = Export(QStringLiteral("Demo Show"));
        const QString text = PdfText(pdf);
        QString missing;
        // "Song 1" and "Song 10" appear twice: once in the table of contents, then as section
        // headings.
        QVERIFY2(InOrder(text,
                     { "Event Log Summary", "Show Name Demo Show", "Customer Name Ada <Lovelace> & Co",
                         "Account ID ACC-42", "Version", "Log Date", "Today's Date", "Table of Contents",
                         "Song 1: Overture at Dawn", "Song 2: Market Day", "Song 2A: Market Day (Reprise)",
                         "Song 10: Lanterns Home (Finale)", "Song 1: Overture at Dawn",
                         "Playback State:", "# Type In Out Value", "Song 2: Market Day",
                         "Song 10: Lanterns Home (Finale)", "Network Paths", "Osc Listening Port: 55037" },
                     &missing),
            qPrintable(missing + QStringLiteral(" not in order in: ") + text));
        // The demo changelog's edits of song 1, in tick order with their names.
        for (const char* name : { "Marker", "Vamp", "Cut", "Repeat", "Caesura", "Scale Tempo" }) {
            QVERIFY2(text.contains(QLatin1String(name)), name);
        }
        // With a date present, the two labels cannot meet with only one blank between them after
        // simplifying.
        QVERIFY(
            !text.contains(QStringLiteral("Log Date Today's Date"))); // the changelog file's date is there
    }

    void editsShowTheirTexts()
    {
        // Song labels are used as given, so "10" shows as "Song 10: Song 10", after "2".
        WriteSmallShow({ "1", "2", "10" });
        CL::Editor* editor = showManager->GetEditorForEditing();
        // S1 below names this path by its id "net-1", so its row shows "Sound Desk". S2 names an
        // unknown id and its row shows only its message.
        editor->UpdateNetworks({ CL::NetworkPath("Sound Desk", "net-1", "10.0.0.5", 53000, false) });
        editor->SelectSongLogForEditing("1");
        // Worked rows: a vamp with count 0 shows ∞, a repeat of 3 shows 3x, a transpose of 0 shows
        // +0, and a tempo scale of 0.95 shows 95%.
        editor->AddEvent(CL::Vamp(kBar, 2 * kBar, "V1", 0));
        editor->AddEvent(CL::Repeat(2 * kBar, 3 * kBar, "R1", 3));
        editor->AddEvent(CL::Transpose(3 * kBar, 4 * kBar, "T1", -2));
        editor->AddEvent(CL::Transpose(4 * kBar, 5 * kBar, "T2", 0));
        editor->AddEvent(CL::TempoScale(5 * kBar, 6 * kBar, "D1", 0.95));
        CL::Caesura caesura(6 * kBar + kBeat, "N1", 0);
        // A version target adds a qualifier to the caesura's row, which the second caesura lacks.
        caesura.SetVersionTarget(1);
        editor->AddEvent(caesura);
        editor->AddEvent(CL::Caesura(6 * kBar + 2 * kBeat + 40, "N2", 0));
        editor->AddEvent(CL::Osc(7 * kBar, "S1", CL::OscProperties("/go 1", "net-1")));
        editor->AddEvent(CL::Osc(7 * kBar + kBeat, "S2", CL::OscProperties("/go 2", "elsewhere")));
        // The marker is added last but listed first, so rows follow their ticks, not the order of
        // adding.
        editor->AddEvent(CL::Marker(kBar, "M1", "Chorus & Verse"));
        // The player reloads the edited changelog before the export reads it.
        player->LoadNewChangeLog();

        // The & in the show name must reach the PDF as written.
        const QString text = PdfText(Export(QStringLiteral("Small & Show")));
        QString missing;
        QVERIFY2(InOrder(text,
                     { "Show Name Small & Show", "Table of Contents", "Song 1: Song 1", "Song 2: Song 2",
                         "Song 10: Song 10",
                         // Song 1's rows: the marker and the vamp start together, the marker ends first.
                         "1 Marker 2 Chorus & Verse", "2 Vamp 2 3 \u221E", "3 Repeat 3 4 3x",
                         "4 Transpose 4 5 -2", "5 Transpose 5 6 +0", "6 Scale Tempo 6 7 95%",
                         "7 Caesura 7 B|W only", "8 Caesura 7|40", "9 Osc 8 Send \"/go 1\" to \"Sound Desk\"",
                         "10 Osc 8 /go 2", "Song 2: Song 2", "No events for this song", "Network Paths",
                         "Osc Listening Port: 55037", "1 Sound Desk udp 10.0.0.5 53000" },
                     &missing),
            qPrintable(missing + QStringLiteral(" not in order in: ") + text));
    }

    void changelogTextIsNeverMarkup()
    {
        // Every text here is HTML, and the report must print it literally rather than render it.
        WriteSmallShow({ "1" });
        // A picture of its own size, so the PDF would show it was read.
        const QString picture = dir->filePath(QStringLiteral("secret.png"));
        // An odd size that no icon of the report has, so finding it in the PDF would mean the file
        // was loaded.
        QImage image(37, 23, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        const QString markerName = QStringLiteral("<img src=\"file://%1\"> and <b>bold</b>").arg(picture);
        CL::Editor* editor = showManager->GetEditorForEditing();
        editor->SelectSongLogForEditing("1");
        editor->AddEvent(CL::Marker(kBar, "M1", markerName.toStdString()));
        editor->AddEvent(CL::Marker(2 * kBar, "M2", "<img src=\"file:///etc/hostname\">"));
        player->LoadNewChangeLog();

        const QString pdf = Export(QStringLiteral("<i>Show</i>"));
        const QString text = PdfText(pdf);
        // The marker's markup, with its file path, must be readable as plain text in the PDF.
        QVERIFY2(text.contains(markerName), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("<img src=\"file:///etc/hostname\">")), qPrintable(text));
        // The markup in the show name is printed too, not turned into italics.
        QVERIFY2(text.contains(QStringLiteral("Show Name <i>Show</i>")), qPrintable(text));
        // No 37 by 23 image in the PDF means the img tag did not load the picture.
        QVERIFY(!PdfImageSizes(pdf).contains(QStringLiteral("37 x 23")));
    }

    void documentReadsNoImageFile()
    {
        // Even an image the report's own HTML would name is never read from disk.
        WriteSmallShow({ "1" });
        const QString picture = dir->filePath(QStringLiteral("local.png"));
        QImage image(41, 19, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(picture));
        const QString pdf = dir->filePath(QStringLiteral("direct.pdf"));
        MakeExporter(pdf);
        // HTML given straight to WritePdf names the picture both as a file URL and as a bare path.
        // Neither may end up as an image.
        exporter->WritePdf(
            QStringLiteral("<html><body><p>x<img src='file://%1'/><img src='%1'/></p></body></html>")
                .arg(picture),
            pdf);
        const QStringList sizes = PdfImageSizes(pdf);
        QVERIFY2(!sizes.contains(QStringLiteral("41 x 19")), qPrintable(sizes.join(QLatin1Char(','))));
    }

    void failedExportIsReportedAndLeavesNoFile_data()
    {
        // The second row's parent is plain.txt, which the test creates as an empty file.
        QTest::addColumn<QString>("target");
        // A folder that does not exist, and a "folder" that is a file.
        QTest::newRow("missing folder") << QStringLiteral("missing/report.pdf");
        QTest::newRow("file as folder") << QStringLiteral("plain.txt/report.pdf");
    }

    void failedExportIsReportedAndLeavesNoFile()
    {
        QFETCH(QString, target);
        WriteSmallShow({ "1" });
        QFile plain(dir->filePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString path = dir->filePath(target);
        MakeExporter(path);
        // Both targets must raise kit::IoError, and no partial PDF may be left at the path.
        QVERIFY_THROWS_EXCEPTION(kit::IoError, exporter->Export());
        QVERIFY(!QFile::exists(path));
    }

    // A path typed into the dialog comes without a scheme: it is written there.
    // Anything that is no file is refused with its address named.
    void targetIsAFileUrlOrAPath()
    {
        WriteSmallShow({ "1" });
        const QString typed = dir->filePath(QStringLiteral("typed report.pdf"));
        // A QUrl built from a plain path has no scheme, and the report is still written to that
        // path, space included.
        exporter = std::make_unique<mivo::qt::ExportManager>(showInfo, showManager, player,
            mivo::osc::OscSettings(), QStringLiteral("Show"), QUrl(typed), QStringLiteral("Bell|wyn"));
        exporter->Export();
        QVERIFY(QFile::exists(typed));

        exporter = std::make_unique<mivo::qt::ExportManager>(showInfo, showManager, player,
            mivo::osc::OscSettings(), QStringLiteral("Show"),
            QUrl(QStringLiteral("https://example.org/r.pdf")), QStringLiteral("Bell|wyn"));
        // An https address must raise IoError naming the address; if Export returns, the test
        // fails.
        try {
            exporter->Export();
            QFAIL("a report was written to the web");
        } catch (const kit::IoError& e) {
            QVERIFY2(QString::fromStdString(e.what()).contains(QStringLiteral("https://example.org/r.pdf")),
                e.what());
        }
    }

    void pageIsA4()
    {
        WriteSmallShow({ "1" });
        const QString pdf = Export(QStringLiteral("Show"));
        QProcess process;
        process.start(QStringLiteral("pdfinfo"), { pdf });
        QVERIFY(process.waitForFinished(60000));
        // pdfinfo prints the page size followed by the paper name in parentheses.
        QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).contains(QStringLiteral("(A4)")));
    }

    void iconsBecomeInlineObjects_data()
    {
        // Rows give the img HTML, the icon key it should become, and the expected size. notehead-5
        // has no resource, so it keeps its plain image format.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("event icon") << "<img src='icon-cut'>"
                                    << "icon-cut" << QSizeF(12, 12);
        QTest::newRow("playback state") << "<img src='icon-check' width='12' height='12'/>"
                                        << "icon-check" << QSizeF(12, 12);
        QTest::newRow("logo") << "<img src='mivo-logo'>"
                              << "mivo-logo" << QSizeF(35, 35);
        QTest::newRow("notehead") << "<img src='notehead-4'>"
                                  << "notehead-4" << QSizeF(10, 10);
        QTest::newRow("no resource") << "<img src='notehead-5'>"
                                     << "" << QSizeF();
    }

    void iconsBecomeInlineObjects()
    {
        QFETCH(QString, html);
        QFETCH(QString, key);
        QFETCH(QSizeF, size);
        QTextDocument document;
        document.setHtml(html);
        mivo::qt::ExportManager::ReplaceImagesWithSvgObjects(
            document, mivo::qt::ExportManager::BuildIconMap(QStringLiteral("Bell|wyn")));
        // The first fragment of the first block, where the replaced image sits.
        const QTextFragment fragment = document.begin().begin().fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (key.isEmpty()) {
            QVERIFY(format.isImageFormat());
            return;
        }
        QCOMPARE(format.objectType(), 5399);
        // Each img tag becomes one object replacement character in the fragment.
        QCOMPARE(
            fragment.text(), QString(html.count(QStringLiteral("<img")), QChar::ObjectReplacementCharacter));
        QCOMPARE(format.stringProperty(mivo::qt::SvgInlineObject::kKeyProperty), key);
        mivo::qt::SvgInlineObject object({}, nullptr);
        // The size depends on the icon, not on the HTML: 12 by 12 for icon-check even though its
        // width and height were written out.
        QCOMPARE(object.intrinsicSize(&document, fragment.position(), format), size);
    }

    // Every picture the report names is there and draws (the event icons of the
    // report are resources of their own, linked as the program links them).
    void everyIconOfTheReportDraws()
    {
        // Each map value is a resource path. Every one must load as valid SVG and draw at least
        // one non-white pixel at 48 by 48.
        const auto icons = mivo::qt::ExportManager::BuildIconMap(QStringLiteral("Bell|wyn"));
        for (auto it = icons.cbegin(); it != icons.cend(); ++it) {
            QSvgRenderer renderer(it.value());
            QVERIFY2(renderer.isValid(), qPrintable(it.key() + QStringLiteral(": ") + it.value()));
            QVERIFY2(InkOnWhite(renderer) > 0, qPrintable(it.key()));
        }
    }

    // The tempo icon of the edit panel is light for its dark background; on the
    // report's white page it must be dark.
    void tempoIconStandsOutOnWhite()
    {
        const auto icons = mivo::qt::ExportManager::BuildIconMap(QStringLiteral("Bell|wyn"));
        QSvgRenderer renderer(icons.value(QStringLiteral("icon-tempo")));
        QVERIFY(renderer.isValid());
        // Counting only pixels darker than 128 and needing more than 20 means a light-colored
        // drawing would fail.
        QVERIFY(InkOnWhite(renderer, 128) > 20);
    }

    // A PDF reader names the document by the report's title and the show.
    void pdfCarriesTheReportsTitle()
    {
        WriteSmallShow({ "1" });
        const QString pdf = Export(QStringLiteral("Lantern Street"));
        QProcess process;
        process.start(QStringLiteral("pdfinfo"), { pdf });
        QVERIFY(process.waitForFinished(60000));
        const QString info = QString::fromUtf8(process.readAllStandardOutput()).simplified();
        // Simplifying joins the Title line to the next line, so matching up to "Creator:" also
        // shows that the title ends after the show name.
        QVERIFY2(info.contains(QStringLiteral("Title: Event Log Summary - Lantern Street Creator:")),
            qPrintable(info));
    }

    // However long the songs before, a song's heading is never left alone at the
    // foot of a page: its first edit is on the same page.
    void songHeadingStaysWithItsFirstEdit()
    {
        WriteSmallShow({ "1", "2" });
        CL::Editor* editor = showManager->GetEditorForEditing();
        editor->SelectSongLogForEditing("2");
        // Song 2 has a single Cut, so its heading and the table's first row are the only things
        // that must share a page.
        editor->AddEvent(CL::Cut(2 * kBar, 3 * kBar, "B1", 0));
        editor->SelectSongLogForEditing("1");
        int pagesWithTheHeading = 0;
        for (int rows = 1; rows <= 60; ++rows) {
            // Adding rows to the tick keeps every marker at a distinct tick, so each one is its
            // own row.
            editor->AddEvent(CL::Marker(kBar + static_cast<std::uint32_t>(rows), "M" + std::to_string(rows),
                "Marker " + std::to_string(rows)));
            // Exports run only from 20 to 60 rows in song 1, which pushes song 2's heading toward
            // different places on the page.
            if (rows < 20) {
                continue;
            }
            player->LoadNewChangeLog();
            const QStringList pages = PdfPages(Export(QStringLiteral("Show")));
            for (const QString& page : pages) {
                const qsizetype heading = page.indexOf(QStringLiteral("Song 2: Song 2 Playback State:"));
                if (heading < 0) {
                    continue;
                }
                ++pagesWithTheHeading;
                // The table header and the Cut's first row must follow the heading on the same
                // page.
                QVERIFY2(page.indexOf(QStringLiteral("# Type In Out Value 1 Cut"), heading) > heading,
                    qPrintable(QStringLiteral("%1 rows before: %2").arg(rows).arg(page)));
            }
        }
        // Sixty minus twenty plus one gives 41 exports, which matches one page with the heading
        // per export.
        QCOMPARE(pagesWithTheHeading, 41);
    }

    void logoFollowsTheProduct()
    {
        using mivo::qt::ExportManager;
        // The logo resource depends on the product string passed to BuildIconMap.
        QCOMPARE(ExportManager::BuildIconMap(QStringLiteral("Bell|wyn")).value(QStringLiteral("mivo-logo")),
            QStringLiteral(":/images/bw_icon.svg"));
        QCOMPARE(ExportManager::BuildIconMap(QStringLiteral("Cor|vane")).value(QStringLiteral("mivo-logo")),
            QStringLiteral(":/images/cv_icon.svg"));
    }

private:
    void Load(const std::string& show)
    {
        // The show manager is built on the newly loaded player, which replaces any earlier one.
        player = interface_test::MakePlayer(show);
        showManager = std::make_shared<mivo::ShowManager>(player);
    }

    void WriteSmallShow(const std::vector<std::string>& songs)
    {
        const std::string show = dir->filePath(QStringLiteral("show")).toStdString();
        // Writes a minimal show folder holding the given song labels.
        frame_test::WriteShow(show, songs);
        Load(show);
    }

    void MakeExporter(const QString& path, const QString& showName = QStringLiteral("Show"))
    {
        // fromLocalFile gives a file URL. targetIsAFileUrlOrAPath builds its own exporters to try
        // a URL with no scheme and one that is not a file.
        exporter = std::make_unique<mivo::qt::ExportManager>(showInfo, showManager, player,
            mivo::osc::OscSettings(), showName, QUrl::fromLocalFile(path), QStringLiteral("Bell|wyn"));
    }

    QString Export(const QString& showName)
    {
        // Every export in a test overwrites the same report.pdf.
        const QString path = dir->filePath(QStringLiteral("report.pdf"));
        MakeExporter(path, showName);
        exporter->Export();
        return path;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<Interface> player;
    std::shared_ptr<mivo::ShowManager> showManager;
    std::unique_ptr<mivo::qt::ExportManager> exporter;
    // One ShowInfo is shared by every exporter. The demo test expects its customer and account
    // texts, including the < and & characters, in the report header.
    std::shared_ptr<mivo_midi::ShowInfo> showInfo
        = std::make_shared<mivo_midi::ShowInfo>(mivo_midi::ShowInfo {
            1, "show-1", "Show", "Ada <Lovelace> & Co", "ACC-42", 480, "", "show.key", "" });
};

QTEST_MAIN(ExportManagerTest)
#include "tst_export_manager.moc"
