// The widget module as a program sees it once linked in: its qmldir, every
// document compiled from the resources with the right root type, the theme's
// shape, and the images its documents name.
#include <QFile>
#include <QImage>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

// Links the module's static plugin so that its qmldir and documents are in the resources and its
// types are registered.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

void qml_register_types_com_quillmere_mivo_ui();

namespace {

// The qrc base of the module. The relative paths in kTypes and kScripts are appended to it to form
// each document's URL.
const QString kModuleFolder = QStringLiteral("qrc:/qt/qml/com/quillmere/mivo_ui/");

// One qmldir entry: name is the registered type name and path is relative to kModuleFolder. For
// example, "AboutWindow" with "qml/AboutWindow.qml" is expected as the qmldir line "AboutWindow
// 1.0 qml/AboutWindow.qml".
struct TypeEntry {
    const char* name;
    const char* path;
    // A Qt type (checked as the first native class of the root) or, for a
    // module type, that type's name (checked as a QML base of the root).
    const char* root;
};

// The module's type list, in its order.
const TypeEntry kTypes[] = {
    { "AboutWindow", "qml/AboutWindow.qml", "Item" },
    { "AcknowledgementsWindow", "qml/AcknowledgementsWindow.qml", "Window" },
    { "BarAndBeatPanel", "qml/BarAndBeatPanel.qml", "Item" },
    { "BasicBevel", "qml/BasicBevel.qml", "Item" },
    { "BubbleButton", "qml/BubbleButton.qml", "Button" },
    { "BubbleButtonBar", "qml/BubbleButtonBar.qml", "Item" },
    { "CustomBevel", "qml/CustomBevel.qml", "Item" },
    { "CustomCheckbox", "qml/CustomCheckbox.qml", "CheckBox" },
    { "CustomComboBox", "qml/CustomComboBox.qml", "Item" },
    { "CustomContextMenu", "qml/CustomContextMenu.qml", "Menu" },
    { "CustomScrollBar", "qml/CustomScrollBar.qml", "ScrollBar" },
    { "CustomSpinBox", "qml/CustomSpinBox.qml", "Item" },
    { "CustomTabBar", "qml/CustomTabBar.qml", "Item" },
    { "CustomTabButton", "qml/CustomTabButton.qml", "TabButton" },
    { "CustomTextInput", "qml/CustomTextInput.qml", "Rectangle" },
    { "CustomTwoColumnListView", "qml/CustomTwoColumnListView.qml", "ListView" },
    { "EditTool", "qml/EditTool.qml", "Window" },
    { "EventIdLabel", "qml/EventIdLabel.qml", "Item" },
    { "FlatButton", "qml/FlatButton.qml", "Button" },
    { "FlatDialogWindow", "qml/FlatDialogWindow.qml", "Window" },
    { "FlatInputWindow", "qml/FlatInputWindow.qml", "Window" },
    { "FlatProgressBar", "qml/FlatProgressBar.qml", "ProgressBar" },
    { "FocusHighlight", "qml/FocusHighlight.qml", "Item" },
    { "GraphicButton", "qml/GraphicButton.qml", "Item" },
    { "HeaderLabelDrag", "qml/HeaderLabelDrag.qml", "Item" },
    { "InputMessage", "qml/InputMessage.qml", "ToolTip" },
    { "MessageBox", "qml/MessageBox.qml", "Item" },
    { "ModeTabButton", "qml/ModeTabButton.qml", "TabButton" },
    { "RecessedBevel", "qml/RecessedBevel.qml", "Item" },
    { "RecessedSpinBox", "qml/RecessedSpinBox.qml", "Item" },
    { "RecessedTextInput", "qml/RecessedTextInput.qml", "Rectangle" },
    { "MivoCustomDial", "qml/MivoCustomDial.qml", "Dial" },
    { "MivoCustomMenu", "qml/MivoCustomMenu.qml", "Menu" },
    { "MivoCustomMenuSeparator", "qml/MivoCustomMenuSeparator.qml", "MenuSeparator" },
    { "MivoCustomSlider", "qml/MivoCustomSlider.qml", "Slider" },
    { "MivoCustomVolumeSlider", "qml/MivoCustomVolumeSlider.qml", "MivoCustomSlider" },
    { "MivoMenuItem", "qml/MivoMenuItem.qml", "MenuItem" },
    { "MivoTheme", "qml/MivoTheme.qml", "QtObject" },
    { "MivoToolTip", "qml/MivoToolTip.qml", "ToolTip" },
    { "SfxManagerTool", "qml/SfxManagerTool.qml", "Window" },
    { "SfxPlayButton", "qml/SfxPlayButton.qml", "Item" },
    { "StandaloneSfxTool", "qml/StandaloneSfxTool.qml", "EditTool" },
    { "StandardEditButtons", "qml/StandardEditButtons.qml", "Item" },
    { "TabButton", "qml/TabButton.qml", "TabButton" },
    { "VolumeIndicatorSegmented", "qml/VolumeIndicatorSegmented.qml", "Item" },
    { "WaitIndicator", "qml/WaitIndicator.qml", "Rectangle" },
    { "ActiveAudioDelegate", "qml/atoms/ActiveAudioDelegate.qml", "Item" },
    { "ActiveAudioList", "qml/molecules/ActiveAudioList.qml", "Item" },
    { "DirectoryInputControl", "qml/molecules/DirectoryInputControl.qml", "Item" },
    { "FileDisplay", "qml/molecules/FileDisplay.qml", "Item" },
    { "FileInputControl", "qml/molecules/FileInputControl.qml", "Item" },
    { "PackageControl", "qml/molecules/PackageControl.qml", "Item" },
    { "RecessedTextArea", "qml/molecules/RecessedTextArea.qml", "Rectangle" },
    { "TextInputControl", "qml/molecules/TextInputControl.qml", "Item" },
    { "SfxPropertyTool", "qml/organisms/SfxPropertyTool.qml", "EditTool" },
};

// The module's scripts, after its types: their functions are reached by name
// (NumberText.read) wherever the module is imported.
const TypeEntry kScripts[] = {
    { "NumberText", "qml/NumberText.js", "" },
    { "HeldKey", "qml/HeldKey.js", "" },
};

// The native class behind each Qt root type.
QString nativeClassOf(const QString& qtType)
{
    // Module types used as roots, such as "MivoCustomSlider" or "EditTool", have no key here.
    // value() then returns an empty string, which sends the test down its QML-base branch.
    // "Window" maps to QQuickWindowQmlImpl, the class a QML Window creates.
    static const QHash<QString, QString> classes = {
        { "Item", "QQuickItem" },
        { "Rectangle", "QQuickRectangle" },
        { "Window", "QQuickWindowQmlImpl" },
        { "QtObject", "QObject" },
        { "ListView", "QQuickListView" },
        { "Button", "QQuickButton" },
        { "CheckBox", "QQuickCheckBox" },
        { "Menu", "QQuickMenu" },
        { "MenuItem", "QQuickMenuItem" },
        { "MenuSeparator", "QQuickMenuSeparator" },
        { "ScrollBar", "QQuickScrollBar" },
        { "TabButton", "QQuickTabButton" },
        { "ProgressBar", "QQuickProgressBar" },
        { "Dial", "QQuickDial" },
        { "Slider", "QQuickSlider" },
        { "ToolTip", "QQuickToolTip" },
    };
    return classes.value(qtType);
}

// Meta-objects that Qt generates for QML documents carry "_QMLTYPE_" or "_QML_" in their class
// names. The test treats any such class as a document class, not a native one.
bool isQmlTypeClass(const char* className)
{
    return QByteArray(className).contains("_QMLTYPE_") || QByteArray(className).contains("_QML_");
}

// Reads the module's qmldir from the resources and drops the blank lines. If the file cannot be
// opened it returns an empty list, so the comparisons fail instead of the test crashing.
QStringList readModuleQmldir()
{
    QFile file(QStringLiteral(":/qt/qml/com/quillmere/mivo_ui/qmldir"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    // Lines are kept untrimmed, so a stray leading or trailing space makes the qmldir comparison
    // fail.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace

class MivoUiModuleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    // The first six lines must be exactly these directives in this order. After them come one
    // "Name 1.0 path" line per type in kTypes order, then the scripts, and nothing else.
    void qmldirHasTheDirectivesThenTheTypesInOrder()
    {
        const QStringList lines = readModuleQmldir();
        const QStringList directives = {
            "module com.quillmere.mivo_ui",
            "linktarget mivo_uiplugin",
            "optional plugin mivo_uiplugin",
            "classname com_quillmere_mivo_uiPlugin",
            "typeinfo mivo_ui.qmltypes",
            "prefer :/qt/qml/com/quillmere/mivo_ui/",
        };
        QCOMPARE(lines.mid(0, directives.size()), directives);

        QStringList expectedTypeLines;
        for (const TypeEntry& type : kTypes)
            expectedTypeLines << QStringLiteral("%1 1.0 %2").arg(type.name, type.path);
        // A guard on the type count: adding or removing a kTypes entry without updating this
        // number fails the test.
        QCOMPARE(expectedTypeLines.size(), 55);
        for (const TypeEntry& script : kScripts)
            expectedTypeLines << QStringLiteral("%1 1.0 %2").arg(script.name, script.path);
        // mid() takes everything after the directives, so any extra, missing or reordered line
        // fails the comparison.
        QCOMPARE(lines.mid(directives.size()), expectedTypeLines);
    }

    // One row per type, named after the type, so a failure names the document that broke.
    void everyDocumentCompilesWithItsRootType_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        for (const TypeEntry& type : kTypes)
            QTest::newRow(type.name) << QString::fromLatin1(type.path) << QString::fromLatin1(type.root);
    }

    void everyDocumentCompilesWithItsRootType()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl(kModuleFolder + path));
        // Waits out any asynchronous load before reading the status, so isReady() and
        // errorString() describe the finished load.
        QTRY_VERIFY(!component.isLoading());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));

        // Some module types read the `theme` of the document that places them.
        QQmlComponent themeComponent(&engine, QUrl(kModuleFolder + "qml/MivoTheme.qml"));
        // Every document is created alongside a theme instance. A creation error in a document
        // that reads `theme` then reflects the document itself, not a missing name.
        std::unique_ptr<QObject> theme(themeComponent.create());
        QVERIFY(theme);
        // A child context of the root context carries `theme`. Declared after theme and before
        // object, it is destroyed after the object and before the theme.
        QQmlContext context(engine.rootContext());
        context.setContextProperty(QStringLiteral("theme"), theme.get());

        std::unique_ptr<QObject> object(component.create(&context));
        QVERIFY2(object, qPrintable(component.errorString()));

        const QMetaObject* meta = object->metaObject();
        const QString nativeClass = nativeClassOf(root);
        if (!nativeClass.isEmpty()) {
            // Climbs past the generated document classes to the first native class. For example,
            // AboutWindow's chain starts at its own _QMLTYPE_ class and should reach QQuickItem.
            while (meta && isQmlTypeClass(meta->className()))
                meta = meta->superClass();
            QVERIFY(meta);
            QCOMPARE(QString::fromLatin1(meta->className()), nativeClass);
        } else {
            // A module type as root: one of the QML bases carries its name.
            const QByteArray prefix = root.toLatin1() + "_QML";
            bool found = false;
            // The search starts at the superclass because the object's own class belongs to its
            // own document. For MivoCustomVolumeSlider, it looks for a base class name starting
            // with "MivoCustomSlider_QML".
            for (meta = meta->superClass(); meta && !found; meta = meta->superClass())
                found = QByteArray(meta->className()).startsWith(prefix);
            QVERIFY2(found, qPrintable(root));
        }
    }

    // The theme must add exactly 40 properties to those of QObject, none of them writable. It must
    // also add exactly 40 methods, which the inline comment below counts as change signals.
    void themeHoldsFortyReadOnlyPropertiesAndNothingElse()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl(kModuleFolder + "qml/MivoTheme.qml"));
        std::unique_ptr<QObject> theme(component.create());
        QVERIFY2(theme, qPrintable(component.errorString()));

        const QMetaObject* meta = theme->metaObject();
        // Properties inherited from QObject are skipped by starting at its count. Only the theme's
        // own properties are counted and checked.
        const int first = QObject::staticMetaObject.propertyCount();
        QCOMPARE(meta->propertyCount() - first, 40);
        for (int i = first; i < meta->propertyCount(); ++i)
            QVERIFY2(!meta->property(i).isWritable(), meta->property(i).name());
        QCOMPARE(meta->methodCount(), QObject::staticMetaObject.methodCount() + 40); // change signals only
    }

    void imagesNamedByTheDocumentsAreRegistered_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("chevron") << ":/images/arrow_drop_down.svg";
        QTest::newRow("error") << ":/images/error_icon.svg";
        QTest::newRow("warning") << ":/images/warning_icon.svg";
        QTest::newRow("info") << ":/images/info_icon.svg";
    }

    void imagesNamedByTheDocumentsAreRegistered()
    {
        QFETCH(QString, path);
        // A null image means the resource is absent or could not be read, and the row's path is
        // printed with the failure.
        QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QVERIFY(image.width() > 0 && image.height() > 0);
    }

    void registrationFunctionIsLinkedIn()
    {
        // Taking the address makes the test fail to link if the module's registration function is
        // missing. The volatile pointer keeps the null check from being folded away at compile
        // time.
        void (*volatile registration)() = &qml_register_types_com_quillmere_mivo_ui;
        QVERIFY(registration != nullptr);
    }
};

// QTEST_MAIN creates the application object that QQuickStyle, the engines and QImage need, then
// runs the slots above.
QTEST_MAIN(MivoUiModuleTest)
#include "tst_mivo_ui_module.moc"
