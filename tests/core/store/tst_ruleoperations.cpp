#include "core/engine/SmartRulesEngine.h"
#include "support/StoreFixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <limits>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// A store without the seed holding two rules, saved; counts its saves from here on.
struct Rules : TwoWorkspaceStore {
    SmartRule first = rule(u"文档"_s, 10);
    SmartRule second = rule(u"图片"_s, 20);
    int savesBefore = 0;

    Rules()
    {
        restoreWith(*store, [&](auto& state) { state.smartRules = {first, second}; });
        store->save();
        savesBefore = reloader->requestCount();
    }

    static SmartRule rule(const QString& name, qint64 priority)
    {
        SmartRule r;
        r.id = newUuid();
        r.name = name;
        r.isEnabled = true;
        r.priority = priority;
        r.conditions = {RuleCondition{newUuid(), RuleConditionField::fileExtension, u"txt"_s, false}};
        r.targetSubfolderName = name;
        return r;
    }

    // Counted as asked for, on this thread: no flush.
    int saves() const { return reloader->requestCount() - savesBefore; }
    QList<SmartRule> onDisk() const { return decodeDocument(stateOnDisk()).value().smartRules; }
};

using RuleChange = std::function<bool(SmartRule&)>;

} // namespace

Q_DECLARE_METATYPE(RuleChange)
Q_DECLARE_METATYPE(mv::SaveTiming)

class RuleOperationsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changeSmartRule_data()
    {
        // One rule found by id is changed in place, the others stay; a change that refuses, or
        // an id that names no rule, changes and saves nothing. Saved as asked: now, or only by
        // the next save (a field still typed into) or once the burst is over (here: the saving
        // of a burst still waiting). The signal comes only for a real change.
        QTest::addColumn<bool>("knownRule");
        QTest::addColumn<RuleChange>("change");
        QTest::addColumn<SaveTiming>("timing");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<int>("savesAtOnce");
        const RuleChange rename = [](SmartRule& r) {
            r.name = u"报告"_s;
            return true;
        };
        const RuleChange leave = [](SmartRule&) { return true; };
        const RuleChange refuse = [](SmartRule& r) {
            r.name = u"不该留下"_s;
            return false;
        };
        QTest::newRow("renamed, saved now") << true << rename << SaveTiming::now << true << u"报告"_s << 1;
        QTest::newRow("renamed, in memory") << true << rename << SaveTiming::later << true << u"报告"_s << 0;
        QTest::newRow("renamed, after the burst") << true << rename << SaveTiming::afterBurst << true << u"报告"_s << 0;
        QTest::newRow("nothing changed, still saved") << true << leave << SaveTiming::now << true << u"文档"_s << 1;
        QTest::newRow("refused") << true << refuse << SaveTiming::now << false << u"文档"_s << 0;
        QTest::newRow("unknown rule") << false << rename << SaveTiming::now << false << u"文档"_s << 0;
    }

    void changeSmartRule()
    {
        QFETCH(bool, knownRule);
        QFETCH(RuleChange, change);
        QFETCH(SaveTiming, timing);
        QFETCH(bool, result);
        QFETCH(QString, nameAfter);
        QFETCH(int, savesAtOnce);
        Rules r;
        QSignalSpy changes(r.store.get(), &MorvanteelStore::smartRulesChanged);
        const QList<UndoTransaction> undo = r.store->undoStack();

        QCOMPARE(r.store->changeSmartRule(knownRule ? r.first.id : newUuid(), change, timing), result);
        QCOMPARE(r.store->smartRules().size(), 2);
        QCOMPARE(r.store->smartRules()[0].name, nameAfter);
        QCOMPARE(r.store->smartRules()[1], r.second);
        QCOMPARE(changes.count(), nameAfter == r.first.name ? 0 : 1);
        // Not undoable.
        QCOMPARE(r.store->undoStack(), undo);
        QCOMPARE(r.saves(), savesAtOnce);

        switch (timing) {
        case SaveTiming::now:
            QCOMPARE(r.onDisk(), r.store->smartRules());
            break;
        case SaveTiming::later:
            // Not even a flush writes it; the next save does.
            r.store->flushPendingSaves();
            QCOMPARE(r.onDisk(), (QList<SmartRule>{r.first, r.second}));
            r.store->save();
            QCOMPARE(r.onDisk(), r.store->smartRules());
            break;
        case SaveTiming::afterBurst:
            r.store->saveWaitingBurst();
            QCOMPARE(r.saves(), 1);
            QCOMPARE(r.onDisk(), r.store->smartRules());
            break;
        }
    }

    void addSmartRuleAppendsTheNewCustomRuleAndSaves_data()
    {
        // Ten above the highest priority, 50 standing in for none; at the top of the range the
        // new rule shares the highest.
        QTest::addColumn<QList<qint64>>("priorities");
        QTest::addColumn<qint64>("added");
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        QTest::newRow("no rules") << QList<qint64>{} << qint64(60);
        QTest::newRow("above the highest") << QList<qint64>{30, 120, 5} << qint64(130);
        QTest::newRow("below 50") << QList<qint64>{10} << qint64(20);
        QTest::newRow("at the top") << QList<qint64>{top - 3} << top - 3;
    }

    void addSmartRuleAppendsTheNewCustomRuleAndSaves()
    {
        QFETCH(QList<qint64>, priorities);
        QFETCH(qint64, added);
        Rules r;
        QList<SmartRule> rules;
        for (qint64 priority : priorities)
            rules.append(Rules::rule(u"规则"_s, priority));
        restoreWith(*r.store, [&](auto& state) { state.smartRules = rules; });
        r.store->save();
        r.savesBefore = r.reloader->requestCount();
        QSignalSpy changes(r.store.get(), &MorvanteelStore::smartRulesChanged);

        const SmartRule rule = r.store->addSmartRule();
        QCOMPARE(rule.priority, added);
        QCOMPARE(rule.name, u"新自定义规则"_s);
        QCOMPARE(rule.targetSubfolderName, u"自定义归档"_s);
        QVERIFY(!rule.id.isNull());
        QCOMPARE(r.store->smartRules(), rules + QList<SmartRule>{rule});
        QCOMPARE(changes.count(), 1);
        QVERIFY(r.store->undoStack().isEmpty());
        QCOMPARE(r.saves(), 1);
        QCOMPARE(r.onDisk(), r.store->smartRules());

        // Each new rule is its own, with its own condition.
        const SmartRule next = r.store->addSmartRule();
        QVERIFY(next.id != rule.id);
        QVERIFY(next.conditions.first().id != rule.conditions.first().id);
    }
};

QTEST_GUILESS_MAIN(RuleOperationsTest)
#include "tst_ruleoperations.moc"
