// The control center's undo keys on a real X server with a window manager, typed through XTEST
// as a keyboard would: on every page Ctrl+Z undoes the newest entry of the one history and
// Ctrl+Shift+Z redoes it, as the page's status promises; a text field being edited keeps both
// keys for its own text. Each page is photographed under the build folder after its undo.

#include "core/models/EnumTraits.h"
#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "desktop/commands/ControlCenterTab.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/controlcenter/ControlCenterPages.h"
#include "desktop/controlcenter/ControlCenterView.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "support/FakeDesktopServices.h"
#include "support/XTestKeyboard.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

#include <X11/keysym.h>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

constexpr int deliveryTimeout = 8000;

QString screensFolder()
{
    const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens");
    QDir().mkpath(folder);
    return folder;
}

// Two workspaces with a notes fence and a rule, the control center open on one page.
struct Center : TwoWorkspaceStore {
    DesktopCommands commands;
    FakeDesktopServices services;
    DesignEnvironment environment;
    std::unique_ptr<DesktopPanelManager> manager;
    std::unique_ptr<ControlCenterView> view;
    FenceModel notes;

    explicit Center(ControlCenterTab tab)
    {
        notes = appendFence(desk, u"灵感"_s, {plainTab(FenceKind::notes, u"便签"_s)});
        manager = std::make_unique<DesktopPanelManager>(*store, commands, services, environment);
        const ControlCenterTabBinding page{[tab] { return tab; }, [](ControlCenterTab) {},
                                           [](QObject*, std::function<void()>) { return QMetaObject::Connection(); }};
        view = std::make_unique<ControlCenterView>(*store, *manager, services, page, commands, environment,
                                                   &makeControlCenterPage);
        view->setGeometry(80, 60, 1100, 760);
    }

    bool show()
    {
        view->show();
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get(), deliveryTimeout);
    }

    QString status() const { return store->lastStatusMessage().value_or(QString()); }
};

} // namespace

class ControlCenterKeysTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_keyboard.isConnected(), "no XTEST keyboard");
    }

    void ctrlZOnEveryPage_data()
    {
        QTest::addColumn<ControlCenterTab>("tab");
        for (const ControlCenterTab tab : allCases<ControlCenterTab>())
            QTest::newRow(rawValue(tab).toUtf8().constData()) << tab;
    }

    void ctrlZOnEveryPage()
    {
        QFETCH(ControlCenterTab, tab);
        Center center(tab);
        QVERIFY(center.show());
        // Whatever the page holds the focus, out of any text field.
        center.view->setFocus();

        center.store->deleteFence(center.notes.id);
        QVERIFY(!center.store->fence(center.notes.id));
        QCOMPARE(center.status(), u"已删除围栏“灵感”（可用 Ctrl+Z 撤销）"_s);

        m_keyboard.type({XK_Control_L}, XK_z);
        QTRY_VERIFY_WITH_TIMEOUT(center.store->fence(center.notes.id).has_value(), deliveryTimeout);
        QCOMPARE(center.status(), u"已撤销：删除围栏“灵感”"_s);
        QVERIFY(center.store->undoStack().isEmpty());
        QVERIFY(center.view->grab().save(screensFolder() + u"/control-center-undo-%1.png"_s.arg(rawValue(tab))));

        m_keyboard.type({XK_Control_L, XK_Shift_L}, XK_z);
        QTRY_VERIFY_WITH_TIMEOUT(!center.store->fence(center.notes.id).has_value(), deliveryTimeout);
        QCOMPARE(center.status(), u"已重做"_s);
        QCOMPARE(m_keyboard.modifierState(), quint16(0));
    }

    // A rule's name being typed: Ctrl+Z takes back the typing, not the newest entry.
    void aTextFieldKeepsItsOwnUndo()
    {
        Center center(ControlCenterTab::smartRules);
        center.store->addSmartRule();
        QVERIFY(center.show());
        center.store->deleteFence(center.notes.id);
        auto* field = center.view->currentPage()->findChild<QLineEdit*>();
        QVERIFY(field);
        const QString before = field->text();
        field->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), deliveryTimeout);

        m_keyboard.type({}, XK_x);
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), before + u'x', deliveryTimeout);
        m_keyboard.type({XK_Control_L}, XK_z);
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), before, deliveryTimeout);
        QVERIFY(!center.store->fence(center.notes.id));
        QCOMPARE(center.store->undoStack().size(), 1);
    }

private:
    XTestKeyboard m_keyboard;
};

MORVANTEEL_X11_TEST_MAIN(ControlCenterKeysTest)
#include "tst_controlcenterkeys.moc"
