/*
 * Paints a square cover of kSize pixels with QPainter: a gradient sky, five glowing lanterns on a
 * string, a dark rooftop outline, the show name and a fixed subtitle. The image is then encoded as
 * JPEG at quality 90 into a byte array. Only the show name varies between calls, so equal names
 * produce the same picture. Painting must end before encoding.
 */
#include "AlbumArtwork.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

namespace mivo::demo {

QByteArray AlbumArtwork::RenderJpeg(const QString& showName)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    {
        // The painter has its own scope, so it is destroyed, ending painting, before the image is
        // encoded.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, kSize);
        sky.setColorAt(0.0, QColor(18, 24, 58));
        sky.setColorAt(1.0, QColor(70, 32, 72));
        p.fillRect(image.rect(), sky);

        // A row of paper lanterns on a string.
        p.setPen(QPen(QColor(200, 190, 160), 2));
        p.drawLine(QPointF(30, 170), QPointF(kSize - 30, 170));
        for (int i = 0; i < 5; ++i) {
            // Lanterns sit 105 px apart from x 90 to 510, with odd ones 18 px lower: (90,230),
            // (195,248), (300,230), (405,248), (510,230).
            const QPointF centre(90 + i * 105, 230 + (i % 2) * 18);
            QRadialGradient glow(centre, 80);
            glow.setColorAt(0.0, QColor(255, 200, 90, 150));
            glow.setColorAt(1.0, QColor(255, 200, 90, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(centre, 80, 80);
            // Colours alternate: even lanterns (250,160,50), odd ones (230,110,50).
            p.setBrush(QColor(i % 2 ? 230 : 250, i % 2 ? 110 : 160, 50));
            p.drawEllipse(centre, 30, 40);
            p.setPen(QPen(QColor(200, 190, 160), 2));
            // Each lantern hangs from the string at y 170 down to its top, 40 px above its centre.
            p.drawLine(QPointF(centre.x(), 170), QPointF(centre.x(), centre.y() - 40));
        }

        // Rooftops along the street.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(12, 12, 24));
        QPolygonF roofs;
        // A closed outline from the bottom-left corner along the roof peaks to the bottom-right
        // corner, filled dark.
        roofs << QPointF(0, kSize) << QPointF(0, 430) << QPointF(80, 380) << QPointF(160, 430)
              << QPointF(160, 400) << QPointF(250, 350) << QPointF(340, 400) << QPointF(340, 420)
              << QPointF(430, 370) << QPointF(520, 420) << QPointF(kSize, 390) << QPointF(kSize, kSize);
        p.drawPolygon(roofs);

        QFont title(QStringLiteral("Liberation Serif"));
        title.setPixelSize(44);
        title.setBold(true);
        p.setFont(title);
        p.setPen(QColor(250, 235, 200));
        // Word wrap in the 100 px band lets a long show name break onto more lines.
        p.drawText(
            QRectF(0, 40, kSize, 100), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, showName);
        QFont subtitle(QStringLiteral("Liberation Sans"));
        subtitle.setPixelSize(20);
        p.setFont(subtitle);
        p.drawText(QRectF(0, 520, kSize, 40), Qt::AlignHCenter, QStringLiteral("Demo show"));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return jpeg;
}

} // namespace mivo::demo
