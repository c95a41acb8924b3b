/*
 * Tests the product description that PlayerFactory holds and BellwynPlayerFactory fills in: its
 * names, version text, feature flags, data folder and default mixer controller. BareDescription
 * stands for a product that sets nothing, so the base defaults can be compared with what
 * BellwynPlayerFactory sets. Before each test, init points XDG_DATA_HOME at a fresh temporary
 * folder. The data-folder tests then resolve and create folders there and not in the user's own
 * data. Version and data-folder cases are data-driven, one row per case.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <stdexcept>
#include <type_traits>

#include "BellwynPlayerFactory.h"
#include "MixerController.h"

using mivo::PlayerFactory;
using mivo::qt::BellwynPlayerFactory;

// Without a product nothing can make a player.
static_assert(std::is_abstract_v<PlayerFactory>);

namespace {

// The base description as a product that sets nothing would leave it.
class BareDescription : public PlayerFactory {
public:
    // This override only makes the class instantiable. No test here calls it, so the throw is
    // never reached.
    std::unique_ptr<Interface> createInterface(
        const QString&, std::shared_ptr<mivo::PlayerOscCallback>) override
    {
        throw std::logic_error("a bare description makes no player");
    }
};

// The order of the list is what the expected lists are compared against. For example,
// BareDescription's expected list has true in the sixth and seventh places, which are
// showAudioRegions and oscEnabled.
QList<bool> Flags(const PlayerFactory& d)
{
    return { d.showAlbumArtImage, d.showAudioManager, d.showFade, d.showScore, d.showMixer,
        d.showAudioRegions, d.oscEnabled, d.showRehearsalNotice, d.showPerformanceEssentials,
        d.hasAudibleClick };
}

} // namespace

class ProductDescriptionTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function. Assigning a new QTemporaryDir destroys the previous one,
    // which removes its folder, so no test sees another's files.
    void init()
    {
        dataHome = std::make_unique<QTemporaryDir>();
        QVERIFY(dataHome->isValid());
        qputenv("XDG_DATA_HOME", dataHome->path().toLocal8Bit());
    }

    void productIdentity()
    {
        const BellwynPlayerFactory product;
        QCOMPARE(product.displayName, QStringLiteral("Bell|wyn"));
        QCOMPARE(product.shortName, QStringLiteral("bellwyn"));
        QCOMPARE(product.productId, 2);
        QCOMPARE(product.GetVersionString(), QStringLiteral("2.6.0"));
        // An empty identifier is expected for this product.
        QCOMPARE(product.GetVersionIdentifier(), QString());
        QCOMPARE(product.logoSource, QStringLiteral("qrc:/images/bw_app_logo_long.png"));
        QCOMPARE(product.cornerLogoSource, QStringLiteral("qrc:/images/bellwyn"));
    }

    void productFeatureFlagsInMemberOrder()
    {
        const BellwynPlayerFactory product;
        // In member order: album art, score, mixer, rehearsal notice and audible click are on.
        // Audio manager, fade, audio regions, OSC and performance essentials are off.
        const QList<bool> expected { true, false, false, true, true, false, false, true, false, true };
        QCOMPARE(Flags(product), expected);
    }

    void bareDescriptionDefaults()
    {
        const BareDescription bare;
        QCOMPARE(bare.displayName, QString());
        QCOMPARE(bare.shortName, QString());
        QCOMPARE(bare.productId, 0);
        QCOMPARE(bare.GetVersionString(), QStringLiteral("0.0.0"));
        QCOMPARE(bare.GetVersionIdentifier(), QString());
        QCOMPARE(bare.logoSource, QString());
        QCOMPARE(bare.cornerLogoSource, QString());
        // The base leaves every flag off except showAudioRegions and oscEnabled, the reverse of
        // what Bellwyn sets for those two.
        const QList<bool> expected { false, false, false, false, false, true, true, false, false, false };
        QCOMPARE(Flags(bare), expected);
    }

    // Each row gives three version numbers and the text GetVersionString must build from them.
    void versionText_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("patch");
        QTest::addColumn<QString>("text");
        QTest::newRow("two-digit patch") << 2 << 6 << 10 << QStringLiteral("2.6.10");
        // Numbers are joined with dots and not padded or cut: 10, 12 and 3 give "10.12.3".
        QTest::newRow("two-digit minor and major") << 10 << 12 << 3 << QStringLiteral("10.12.3");
        QTest::newRow("zeros stay single") << 3 << 0 << 0 << QStringLiteral("3.0.0");
    }

    void versionText()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, patch);
        // Not const, because the version members are overwritten before the text is read.
        BellwynPlayerFactory product;
        product.versionMajor = major;
        product.versionMinor = minor;
        product.versionPatch = patch;
        QTEST(product.GetVersionString(), "text");
    }

    // The same check runs once through each getter. "narrow" selects GetDataDirectoryPath, whose
    // result is decoded back to a QString for comparison.
    void dataFolderIsCreatedWithItsParents_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::newRow("GetDataDirectory") << false;
        QTest::newRow("GetDataDirectoryPath") << true;
    }

    void dataFolderIsCreatedWithItsParents()
    {
        QFETCH(bool, narrow);
        // None of these parent folders exist yet. The first call must create the whole chain.
        const QString base = dataHome->filePath(QStringLiteral("not/yet/there"));
        qputenv("XDG_DATA_HOME", base.toLocal8Bit());
        // The folder is named after the product's short name, under XDG_DATA_HOME.
        const QString expected = base + QStringLiteral("/bellwyn");
        const BellwynPlayerFactory product;
        auto get = [&] {
            return narrow ? QFile::decodeName(product.GetDataDirectoryPath().c_str())
                          : product.GetDataDirectory();
        };

        const QString first = get();
        QCOMPARE(first, expected);
        QVERIFY(QFileInfo(first).isAbsolute());
        QVERIFY(QFileInfo(first).isDir());
        // A second call, with the folder now present, returns the same path.
        QCOMPARE(get(), first);
    }

    // A folder that already exists, with a settings file in it, must come back as the same path
    // through both getters, with the file's content untouched.
    void anExistingDataFolderIsLeftAsItIs()
    {
        QVERIFY(QDir(dataHome->path()).mkpath(QStringLiteral("bellwyn")));
        QFile kept(dataHome->filePath(QStringLiteral("bellwyn/general_settings.mivo")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("[General]\n");
        kept.close();

        const BellwynPlayerFactory product;
        QCOMPARE(product.GetDataDirectory(), dataHome->filePath(QStringLiteral("bellwyn")));
        QCOMPARE(QFile::decodeName(product.GetDataDirectoryPath().c_str()),
            dataHome->filePath(QStringLiteral("bellwyn")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("[General]\n"));
    }

    // XDG_DATA_HOME names a regular file, so no folder can be made beneath it.
    void dataFolderThatCannotBeCreated()
    {
        // A file where a parent folder should be.
        QFile blocker(dataHome->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_DATA_HOME", blocker.fileName().toLocal8Bit());
        const BellwynPlayerFactory product;

        // GetDataDirectory still returns the path it would use and does not throw. The failure
        // appears only through GetDataDirectoryPath.
        QCOMPARE(product.GetDataDirectory(), blocker.fileName() + QStringLiteral("/bellwyn"));
        QVERIFY_THROWS_EXCEPTION(std::filesystem::filesystem_error, product.GetDataDirectoryPath());
    }

    void bareDescriptionHasNoMixerController()
    {
        BareDescription bare;
        // With all four arguments null, the base description creates no mixer controller and
        // returns null.
        QVERIFY(bare.createMixerController(nullptr, nullptr, nullptr, nullptr) == nullptr);
    }

private:
    // Owned per test function and replaced in init.
    std::unique_ptr<QTemporaryDir> dataHome;
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(ProductDescriptionTest)
#include "tst_product_description.moc"
