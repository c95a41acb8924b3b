/*
 * Draws one ScorePage on a white grayscale image of kWidth by kHeight and returns it encoded as
 * PNG. The page has a heading, then systems of a treble and a bass staff, then the page number at
 * the foot. Each system holds kBarsPerSystem bars, plus one when it opens with a pickup, and each
 * bar's width comes from its BarWeight. PagePainter wraps the QPainter to draw staff lines and
 * note heads. The QPainter lives in an inner scope so that painting has ended before the image is
 * saved.
 */
#include "ScorePageRenderer.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <array>

namespace mivo::demo {
namespace {

constexpr int kMargin = 60;
constexpr double kLineGap = 11.0; // between two staff lines
constexpr double kStaffGap = 70.0; // between the two staves of a system
constexpr double kSystemHeight = 300.0;
constexpr int kBarsPerSystem = 2;

// Diatonic step of a pitch (C major spelling, sharps drawn on the lower note).
int DiatonicStep(int pitch)
{
    // Black keys map to the step of the white key below. For example, 61 gives 5*7+0 = 35, the
    // same as 60, and 64 gives 37.
    static constexpr std::array<int, 12> stepOfPitchClass = { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };
    return (pitch / 12) * 7 + stepOfPitchClass[static_cast<std::size_t>(pitch % 12)];
}

class PagePainter {
public:
    explicit PagePainter(QPainter& p)
        : p_(p)
    {
    }

    // Lines run downward from top, so a staff is 4 * kLineGap tall.
    void Staff(double left, double right, double top)
    {
        p_.setPen(QPen(Qt::black, 1.2));
        for (int line = 0; line < 5; ++line) {
            const double y = top + line * kLineGap;
            p_.drawLine(QPointF(left, y), QPointF(right, y));
        }
    }

    // `bottomStep` is the diatonic step of the staff's bottom line.
    void NoteHead(double x, double staffTop, int bottomStep, int pitch)
    {
        const double bottomY = staffTop + 4 * kLineGap;
        const int step = DiatonicStep(pitch) - bottomStep;
        // Each diatonic step moves half a line gap: step 0 sits on the bottom line and step 8 on
        // the top line.
        const double y = bottomY - step * kLineGap / 2.0;
        p_.setPen(QPen(Qt::black, 1.0));
        // Ledger lines below the staff fall on even steps down to the note. Step -3 draws one line
        // at -2, and step -4 draws lines at -2 and -4.
        for (int ledger = -2; ledger >= step; ledger -= 2) {
            const double ly = bottomY - ledger * kLineGap / 2.0;
            p_.drawLine(QPointF(x - 9, ly), QPointF(x + 9, ly));
        }
        // Ledger lines above the staff start at step 10, one line gap above the top line at step
        // 8.
        for (int ledger = 10; ledger <= step; ledger += 2) {
            const double ly = bottomY - ledger * kLineGap / 2.0;
            p_.drawLine(QPointF(x - 9, ly), QPointF(x + 9, ly));
        }
        p_.setBrush(Qt::black);
        p_.drawEllipse(QPointF(x, y), 6.0, 4.5);
        // Notes below the middle line (step 4) get an up stem on the right; the others get a down
        // stem on the left, 32 px long.
        const bool up = step < 4;
        p_.drawLine(
            QPointF(up ? x + 5.5 : x - 5.5, y), QPointF(up ? x + 5.5 : x - 5.5, up ? y - 32 : y + 32));
        // These are the black-key pitch classes that DiatonicStep spells on the lower note, so
        // they get a "#" in front.
        if (pitch % 12 == 1 || pitch % 12 == 3 || pitch % 12 == 6 || pitch % 12 == 8 || pitch % 12 == 10) {
            p_.setFont(Font(11, false));
            p_.drawText(QPointF(x - 20, y + 5), QStringLiteral("#"));
        }
    }

    static QFont Font(int pixels, bool bold)
    {
        QFont font(QStringLiteral("Liberation Serif"));
        // The size is set in pixels so text size matches the fixed-pixel image layout.
        font.setPixelSize(pixels);
        font.setBold(bold);
        return font;
    }

private:
    QPainter& p_;
};

double BarWeight(const PageBar& bar)
{
    // A pickup gets 0.6 of a full bar's width within its system.
    return bar.pickup ? 0.6 : 1.0;
}

} // namespace

QByteArray ScorePageRenderer::RenderPng(const ScorePage& page)
{
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        PagePainter draw(p);

        const QString title = QString::fromStdString(page.songTitle);
        double top = kMargin;
        // The first page of a song gets a three-line title block taking 120 px; later pages get a
        // one-line running head taking 50 px.
        if (page.firstPageOfSong) {
            p.setFont(PagePainter::Font(15, false));
            p.drawText(QRectF(0, top, kWidth, 24), Qt::AlignHCenter,
                QStringLiteral("No. ") + QString::fromStdString(page.songNumber));
            p.setFont(PagePainter::Font(30, true));
            p.drawText(QRectF(0, top + 26, kWidth, 40), Qt::AlignHCenter, title);
            p.setFont(PagePainter::Font(14, false));
            p.drawText(
                QRectF(0, top + 70, kWidth, 22), Qt::AlignHCenter, QString::fromStdString(page.showName));
            top += 120;
        } else {
            p.setFont(PagePainter::Font(14, false));
            p.drawText(QRectF(kMargin, top, kWidth - 2 * kMargin, 22), Qt::AlignLeft,
                QString::fromStdString(page.songNumber) + QStringLiteral(". ") + title);
            top += 50;
        }

        const double left = kMargin;
        const double right = kWidth - kMargin;
        std::size_t first = 0;
        while (first < page.bars.size()) {
            const std::size_t last
                = std::min(page.bars.size(), first + kBarsPerSystem + (page.bars[first].pickup ? 1 : 0));
            const double trebleTop = top + 60;
            // The bass staff starts one staff height plus kStaffGap below the treble staff's top.
            const double bassTop = trebleTop + 4 * kLineGap + kStaffGap;
            draw.Staff(left, right, trebleTop);
            draw.Staff(left, right, bassTop);
            p.setPen(QPen(Qt::black, 1.5));
            p.drawLine(QPointF(left, trebleTop), QPointF(left, bassTop + 4 * kLineGap));

            double weights = 0;
            for (std::size_t b = first; b < last; ++b) {
                weights += BarWeight(page.bars[b]);
            }
            double x = left;
            for (std::size_t b = first; b < last; ++b) {
                const PageBar& bar = page.bars[b];
                // For a pickup plus two full bars, the weights sum to 2.6 and the width is 827 -
                // 120 = 707 px. The pickup gets about 163 px and each full bar about 272 px.
                const double width = (right - left) * BarWeight(bar) / weights;
                p.setPen(Qt::black);
                p.setFont(PagePainter::Font(12, false));
                p.drawText(QPointF(x + 3, trebleTop - 26), QString::fromStdString(bar.label));
                // The lead is blank space before the first note, widened by 22 px when a meter is
                // drawn.
                double lead = 14;
                if (!bar.meterText.empty()) {
                    // The meter text is split at '/'; its two numbers go in the upper and lower
                    // halves of both staves.
                    const auto slash = bar.meterText.find('/');
                    p.setFont(PagePainter::Font(20, true));
                    for (double staffTop : { trebleTop, bassTop }) {
                        p.drawText(QRectF(x + 6, staffTop - 2, 20, 24), Qt::AlignHCenter,
                            QString::fromStdString(bar.meterText.substr(0, slash)));
                        p.drawText(QRectF(x + 6, staffTop + 2 * kLineGap - 2, 20, 24), Qt::AlignHCenter,
                            QString::fromStdString(bar.meterText.substr(slash + 1)));
                    }
                    lead += 22;
                }
                // Key and tempo share one line above the treble staff, separated by three spaces
                // when both are present.
                std::string above = bar.keyText;
                if (!bar.tempoText.empty()) {
                    above += (above.empty() ? "" : "   ") + bar.tempoText;
                }
                if (!above.empty()) {
                    p.setFont(PagePainter::Font(13, true));
                    p.drawText(QPointF(x + 40, trebleTop - 44), QString::fromStdString(above));
                }
                // A zero-length bar uses a span of 1 so the placement below does not divide by
                // zero.
                const double span = bar.endTick > bar.startTick ? bar.endTick - bar.startTick : 1;
                const double usable = width - lead - 10;
                for (const auto& note : bar.upper) {
                    // A note x is placed by its fraction of the bar. A note halfway through the
                    // bar lands in the middle of the usable width. 37 is DiatonicStep(64), the
                    // pitch on the treble staff's bottom line.
                    draw.NoteHead(x + lead + usable * (note.tick - bar.startTick) / span, trebleTop,
                        2 + 7 * 5, note.pitch);
                }
                for (const auto& note : bar.lower) {
                    // 25 is DiatonicStep(43), the pitch on the bass staff's bottom line.
                    draw.NoteHead(x + lead + usable * (note.tick - bar.startTick) / span, bassTop, 4 + 7 * 3,
                        note.pitch);
                }
                x += width;
                p.setPen(QPen(Qt::black, 1.5));
                p.drawLine(QPointF(x, trebleTop), QPointF(x, bassTop + 4 * kLineGap));
            }
            // The heavy closing line goes only on the final system of a song's last page.
            if (page.lastPageOfSong && last == page.bars.size()) {
                p.setPen(QPen(Qt::black, 4));
                p.drawLine(QPointF(x - 2, trebleTop), QPointF(x - 2, bassTop + 4 * kLineGap));
            }
            top += kSystemHeight;
            first = last;
        }

        p.setPen(Qt::black);
        p.setFont(PagePainter::Font(13, false));
        p.drawText(QRectF(0, kHeight - 45, kWidth, 20), Qt::AlignHCenter, QString::number(page.pageNumber));
    }
    QByteArray png;
    // The PNG is written into the in-memory byte array through a QBuffer.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace mivo::demo
