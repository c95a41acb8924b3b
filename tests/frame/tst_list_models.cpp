/*
 * Tests the list models that QML views bind to: StringValueListModel, a list of names with values,
 * and DualRoledListModel, whose rows are shared DualRoleItem pointers showing a first and a second
 * text plus a value. Local subclasses add rows that compose their text and a model with an extra
 * role, checking that data reads an item's virtual first() and second() while setData writes its
 * stored fields. Most cases run the model under QAbstractItemModelTester, which fails the test on
 * inconsistent signals or indexes, and QSignalSpy checks which change signals fire. Reading by
 * role number and by role name through dataStr is expected to agree.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "DualRoleItem.h"
#include "DualRoledListModel.h"
#include "StringValueListModel.h"

namespace {

// A row that composes what it shows, as the OSC destination rows do.
class ComposedItem : public DualRoleItem {
public:
    // The base stores name as its first text, an empty second text and value 0; data shows the
    // overrides instead, which setDataWritesTheStoredFields relies on.
    ComposedItem(QString name, int port)
        : DualRoleItem(name, QString(), 0)
        , name(std::move(name))
        , port(port)
    {
    }
    // For example "Sound" shows as "[Sound]", and port 8001 as "port 8001".
    QString first() const override { return QStringLiteral("[") + name + QStringLiteral("]"); }
    QString second() const override { return QStringLiteral("port ") + QString::number(port); }

    QString name;
    int port;
};

// A model that adds a role of its own, as the OSC destination list does.
class PortListModel : public DualRoledListModel {
public:
    // One past the base's last role; the tests expect it to be 260, so SecondRole is 259.
    static constexpr int PortRole = SecondRole + 1;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The cast assumes the row was appended as a ComposedItem; the tests ask this role of row
        // 1 only.
        if (role == PortRole && IsRow(index.row())) {
            return static_cast<const ComposedItem&>(*rows.at(index.row())).port;
        }
        return DualRoledListModel::data(index, role);
    }
    QHash<int, QByteArray> roleNames() const override
    {
        // Keeps the base names and adds "port", so dataStr(row, "port") finds role 260.
        auto names = DualRoledListModel::roleNames();
        names.insert(PortRole, "port");
        return names;
    }
};

} // namespace

class ListModelsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    }

    void stringValueModel_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("display") << 1 << int(Qt::DisplayRole)
                                 << QVariant(QStringLiteral("Bright Acoustic Piano"));
        // Role numbers count up from Qt::UserRole (256): 257 is value and 258 displayname, and the
        // display role shows the same text as displayname.
        QTest::newRow("displayname") << 1 << 258 << QVariant(QStringLiteral("Bright Acoustic Piano"));
        QTest::newRow("value") << 1 << 257 << QVariant(1);
        QTest::newRow("first row value") << 0 << 257 << QVariant(0);
        // Any other role, EditRole included, and any row outside 0..1 gives an empty QVariant.
        QTest::newRow("unknown role") << 1 << 259 << QVariant();
        QTest::newRow("edit role") << 1 << int(Qt::EditRole) << QVariant();
        QTest::newRow("past the end") << 2 << 258 << QVariant();
        QTest::newRow("before the start") << -1 << 258 << QVariant();
    }

    void stringValueModel()
    {
        QFETCH(int, row);
        QFETCH(int, role);
        QFETCH(QVariant, expected);

        StringValueListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spy is attached before appending so both insertions are counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.append(QStringLiteral("Acoustic Grand Piano"), 0);
        // Both overloads append: one takes a name and a value, the other an Item.
        model.append(StringValueListModel::Item { QStringLiteral("Bright Acoustic Piano"), 1 });
        QCOMPARE(inserted.count(), 2);
        // rowsInserted carries parent, first and last, so the second append must insert exactly
        // row 1.
        QCOMPARE(inserted.at(1).at(1).toInt(), 1);
        QCOMPARE(inserted.at(1).at(2).toInt(), 1);
        QCOMPARE(model.rowCount(), 2);

        // A negative row becomes the invalid index, which must also read as empty.
        const QModelIndex index = row >= 0 ? model.index(row, 0) : QModelIndex();
        QCOMPARE(model.data(index, role), expected);
        // Views bind by these names.
        QCOMPARE(model.roleNames(), (QHash<int, QByteArray> { { 257, "value" }, { 258, "displayname" } }));
    }

    void dualRoledModelData_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("roleName");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("plain first") << 0 << "first" << 258 << QVariant(QStringLiteral("Lights"));
        QTest::newRow("plain second") << 0 << "second" << 259 << QVariant(QStringLiteral("10.0.0.2:53000"));
        QTest::newRow("plain value") << 0 << "value" << 257 << QVariant(7);
        QTest::newRow("composed first") << 1 << "first" << 258 << QVariant(QStringLiteral("[Sound]"));
        QTest::newRow("composed second") << 1 << "second" << 259 << QVariant(QStringLiteral("port 8001"));
        QTest::newRow("subclass role") << 1 << "port" << 260 << QVariant(8001);
        // No role is named "colour", so dataStr falls back to role 0, Qt::DisplayRole, which shows
        // first().
        QTest::newRow("no such role reads the display role")
            << 1 << "colour" << 0 << QVariant(QStringLiteral("[Sound]"));
        // Row 2 is past the two appended rows, so both paths give an empty QVariant.
        QTest::newRow("no such row") << 2 << "first" << 258 << QVariant();
    }

    void dualRoledModelData()
    {
        QFETCH(int, row);
        QFETCH(QString, roleName);
        QFETCH(int, role);
        QFETCH(QVariant, expected);

        PortListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.append(
            std::make_shared<DualRoleItem>(QStringLiteral("Lights"), QStringLiteral("10.0.0.2:53000"), 7));
        model.append(std::make_shared<ComposedItem>(QStringLiteral("Sound"), 8001));

        // Reading by role name and by number must give the same result for every row.
        QCOMPARE(model.dataStr(row, roleName), expected);
        QCOMPARE(model.data(model.index(row, 0), role), expected);
    }

    void setDataWritesTheStoredFields()
    {
        DualRoledListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A pointer is kept so the test can read the item's stored field after the write.
        auto composed = std::make_shared<ComposedItem>(QStringLiteral("Sound"), 8001);
        model.append(std::make_shared<DualRoleItem>(QStringLiteral("Lights"), QStringLiteral("here"), 0));
        model.append(composed);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        const QModelIndex second = model.index(1, 0);
        // setData stores into firstText, but data keeps showing first(), the composed "[Sound]".
        QVERIFY(model.setData(second, QStringLiteral("Renamed"), 258));
        QCOMPARE(composed->firstText, QStringLiteral("Renamed"));
        QCOMPARE(model.data(second, 258), QVariant(QStringLiteral("[Sound]")));
        QCOMPARE(changed.count(), 1);
        // One dataChanged per write, with the edited index as both corners and only the written
        // role.
        QCOMPARE(changed.at(0).at(0).toModelIndex(), second);
        QCOMPARE(changed.at(0).at(1).toModelIndex(), second);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int> { 258 });

        const QModelIndex first = model.index(0, 0);
        QVERIFY(model.setData(first, QStringLiteral("there"), 259));
        QCOMPARE(model.data(first, 259), QVariant(QStringLiteral("there")));
        // Text written to the value role is stored as a number: "42" reads back as 42.
        QVERIFY(model.setData(first, QStringLiteral("42"), 257));
        QCOMPARE(model.data(first, 257), QVariant(42));
        QCOMPARE(changed.count(), 3);

        // Rejected writes are the display role, a role the base model lacks (260 belongs only to
        // PortListModel), a row past the end and the invalid index; none emits dataChanged.
        QVERIFY(!model.setData(first, QStringLiteral("x"), Qt::DisplayRole));
        QVERIFY(!model.setData(first, QStringLiteral("x"), 260));
        QVERIFY(!model.setData(model.index(2, 0), QStringLiteral("x"), 258));
        QVERIFY(!model.setData(QModelIndex(), QStringLiteral("x"), 258));
        QCOMPARE(changed.count(), 3);
    }

    void removeRowsTakesOutOneBlock()
    {
        DualRoledListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Holds A only weakly, so its expiry after removal shows that the model dropped the last
        // reference.
        std::weak_ptr<DualRoleItem> removed;
        {
            auto item = std::make_shared<DualRoleItem>(QStringLiteral("A"), QString(), 1);
            removed = item;
            model.append(std::move(item));
        }
        model.append(std::make_shared<DualRoleItem>(QStringLiteral("B"), QString(), 2));
        model.append(std::make_shared<DualRoleItem>(QStringLiteral("C"), QString(), 3));
        QSignalSpy aboutToBeRemoved(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy rowsRemoved(&model, &QAbstractItemModel::rowsRemoved);

        // Rows 0 and 1 go in one block, so one about-to-be-removed and removed pair is expected,
        // with first 0 and last 1, leaving C.
        QVERIFY(model.removeRows(0, 2));
        QCOMPARE(rowsRemoved.count(), 1);
        QCOMPARE(aboutToBeRemoved.count(), 1);
        QCOMPARE(rowsRemoved.at(0).at(1).toInt(), 0);
        QCOMPARE(rowsRemoved.at(0).at(2).toInt(), 1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.dataStr(0, QStringLiteral("first")), QVariant(QStringLiteral("C")));
        QCOMPARE(model.dataStr(0, QStringLiteral("value")), QVariant(3));
        QVERIFY(removed.expired());
    }

    void removeRowsOutsideTheListChangesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::newRow("negative row") << -1 << 1;
        QTest::newRow("zero count") << 0 << 0;
        QTest::newRow("negative count") << 1 << -1;
        QTest::newRow("past the end") << 2 << 1;
        // Row 1 plus count 2 reaches row 3, but only rows 0 and 1 exist.
        QTest::newRow("runs past the end") << 1 << 2;
    }

    void removeRowsOutsideTheListChangesNothing()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        DualRoledListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.append(std::make_shared<DualRoleItem>(QStringLiteral("A"), QString(), 1));
        model.append(std::make_shared<DualRoleItem>(QStringLiteral("B"), QString(), 2));
        QSignalSpy aboutToBeRemoved(&model, &QAbstractItemModel::rowsAboutToBeRemoved);

        // Each rejected range returns false before announcing anything, so no rowsAboutToBeRemoved
        // fires and both rows stay.
        QVERIFY(!model.removeRows(row, count));
        QCOMPARE(aboutToBeRemoved.count(), 0);
        QCOMPARE(model.rowCount(), 2);
    }

    void qmlCallsTheInvokables()
    {
        DualRoledListModel model;
        model.append(std::make_shared<DualRoleItem>(QStringLiteral("A"), QStringLiteral("a"), 1));
        model.append(std::make_shared<DualRoleItem>(QStringLiteral("B"), QStringLiteral("b"), 2));
        QVariant result;
        // invokeMethod finds methods by name through the meta-object, so this succeeds only if
        // dataStr and removeRows are invokable; the argument types must match their signatures.
        QVERIFY(QMetaObject::invokeMethod(&model, "dataStr", Q_RETURN_ARG(QVariant, result), Q_ARG(int, 1),
            Q_ARG(QString, QStringLiteral("second"))));
        QCOMPARE(result, QVariant(QStringLiteral("b")));
        bool removed = false;
        QVERIFY(QMetaObject::invokeMethod(
            &model, "removeRows", Q_RETURN_ARG(bool, removed), Q_ARG(int, 0), Q_ARG(int, 1)));
        QVERIFY(removed);
        QCOMPARE(model.dataStr(0, QStringLiteral("first")), QVariant(QStringLiteral("B")));
    }

private:
    // Owned by the test object, so the directory set in initTestCase lasts through every case.
    QTemporaryDir dataHome;
};

QTEST_MAIN(ListModelsTest)
#include "tst_list_models.moc"
