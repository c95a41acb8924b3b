// The product's own resources: the acknowledgements text the About window shows
// and the pictures its description names.

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <QtTest>

#include "BellwynPlayerFactory.h"

using mivo::qt::BellwynPlayerFactory;

namespace {

// The resource path of a "qrc:" URL.
QString ResourcePath(const QString& url)
{
    return QStringLiteral(":") + QUrl(url).path();
}

} // namespace

class ProductResourcesTest : public QObject {
    Q_OBJECT
private slots:
    // The main window's controller builds this path from the product's short name.
    void acknowledgementsAreInTheProductModule()
    {
        const BellwynPlayerFactory product;
        QFile file(QStringLiteral(":/qt/qml/com/quillmere/") + product.shortName
            + QStringLiteral("2_ui/resources/text/acknowledgements.txt"));
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
        const QString text = QString::fromUtf8(file.readAll());
        // What the program links and what it plays with, each with its licence.
        const QList<QPair<QString, QString>> components {
            { "Qt 6", "LGPLv3" },
            { "libarchive", "BSD 2-Clause" },
            { "RapidJSON", "MIT License" },
            { "libgcrypt", "LGPL-2.1+" },
            { "RtMidi", "RtMidi licence" },
            { "FluidSynth", "LGPL-2.1+" },
            { "TimGM6mb SoundFont", "GPL-2" },
            { "ALSA library", "LGPL-2.1+" },
            { "JACK Audio Connection Kit", "LGPL-2.1+" },
            { "Liberation fonts", "SIL Open Font License" },
        };
        for (const auto& [name, licence] : components) {
            const qsizetype at = text.indexOf(name);
            QVERIFY2(at >= 0, qPrintable(name));
            const qsizetype next = text.indexOf(QStringLiteral("\n\n"), at);
            QVERIFY2(text.mid(at, next - at).contains(licence), qPrintable(name + " without " + licence));
        }
    }

    void theModuleHasItsModuleFile()
    {
        QFile qmldir(QStringLiteral(":/qt/qml/com/quillmere/bellwyn2_ui/qmldir"));
        QVERIFY(qmldir.open(QIODevice::ReadOnly));
        QVERIFY(qmldir.readAll().contains("module com.quillmere.bellwyn2_ui"));
    }

    void picturesTheDescriptionNames()
    {
        const BellwynPlayerFactory product;
        const QImage logo(ResourcePath(product.logoSource));
        QVERIFY(!logo.isNull());
        // A long logo: much wider than high, as the About window's logo area is.
        QVERIFY(logo.width() >= 3 * logo.height());
        QVERIFY(logo.height() >= 125);

        // "qrc:/images/bellwyn" names the PNG without its suffix; the image
        // reader finds it by trying the suffixes of the formats it knows.
        QImageReader reader(ResourcePath(product.cornerLogoSource));
        const QImage corner = reader.read();
        QVERIFY2(!corner.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(reader.fileName(), QStringLiteral(":/images/bellwyn.png"));
        QCOMPARE(corner.width(), corner.height());

        for (const QImage& image : { logo, corner }) {
            // Drawn on a transparent ground, with something drawn on it.
            QVERIFY(image.hasAlphaChannel());
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            int drawn = 0;
            for (int y = 0; y < image.height(); y += 4) {
                for (int x = 0; x < image.width(); x += 4) {
                    drawn += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
                }
            }
            QVERIFY(drawn > image.width() * image.height() / 16 / 20);
        }
    }
};

QTEST_GUILESS_MAIN(ProductResourcesTest)
#include "tst_product_resources.moc"
