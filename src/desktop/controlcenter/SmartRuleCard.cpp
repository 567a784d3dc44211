/*
 * Builds the editor card for one smart rule and its condition rows, and routes every user edit
 * through writeRule into the store's changeSmartRule, keyed by the rule id. showRule pushes the
 * stored rule into the widgets under signal blockers, and only user-driven signals (clicked,
 * textEdited, editingFinished, activated, the stepper's valueChanged) write back, so showing never
 * echoes into the store. Each write's After value picks the save timing and whether onRulesSaved
 * is told to rebuild the plan. Condition rows are keyed by condition id and reconciled through
 * showKeyedRows, so rows that stay keep their widgets.
 */
#include "desktop/controlcenter/SmartRuleCard.h"

#include "base/FilePaths.h"
#include "core/engine/SmartRulesEngine.h"
#include "core/models/EnumTraits.h"
#include "core/store/MorvanteelStore.h"
#include "design/ComposingLineEdit.h"
#include "design/DesignFonts.h"
#include "design/GlassSymbolMark.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassTokens.h"
#include "desktop/content/PortalPlainButton.h"
#include "desktop/controlcenter/EnumPicker.h"
#include "desktop/controlcenter/KeyedWidgetRows.h"
#include "desktop/controlcenter/QuickControlSwitch.h"
#include "desktop/controlcenter/WheelGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace mv {

namespace {

// Stepper bounds and step for the priority; showRule clamps stored values into this range for
// display.
constexpr int priorityMinimum = 1;
constexpr int priorityMaximum = 999;
constexpr int priorityStep = 5;

ColorScheme schemeOf(const LiquidGlassSurfaceFrame* frame)
{
    return frame->environment().colorScheme();
}

// A picker at the small control size: the list shows every row, the text follows the font.
QComboBox* makePicker(QWidget* parent)
{
    auto* picker = new QComboBox(parent);
    scrollPageWithWheelUnlessFocused(picker);
    picker->setFont(designFont(11));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}

// A rounded-border text field at the small control size.
ComposingLineEdit* makeSmallField(const QString& placeholder, QWidget* parent)
{
    // The placeholder doubles as the accessible name, so each caller's placeholder must read as a
    // label.
    auto* field = new ComposingLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFont(designFont(11));
    return field;
}

// A store value shown in a picker is no choice of the user's to write back.
template<ModelEnum E>
void showCase(QComboBox* picker, E value)
{
    // The blocker keeps index-change signals from this programmatic selection from reaching any
    // listener.
    const QSignalBlocker blocker(picker);
    enumpicker::select(*picker, value);
}

} // namespace

SmartRuleConditionRow::SmartRuleConditionRow(const QUuid& conditionID, QWidget* parent)
    : QWidget(parent)
    , m_conditionID(conditionID)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    m_field = makePicker(this);
    m_field->setObjectName(QStringLiteral("conditionField"));
    // The field picker drops the content-sized policy for a fixed 126 width, so every condition
    // row lines up.
    m_field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_field->setFixedWidth(126);
    enumpicker::fill<RuleConditionField>(*m_field);
    row->addWidget(m_field);
    m_value = makeSmallField(QStringLiteral("匹配值"), this);
    m_value->setObjectName(QStringLiteral("conditionValue"));
    row->addWidget(m_value, 1);
    m_negated = new QCheckBox(QStringLiteral("非"), this);
    m_negated->setObjectName(QStringLiteral("conditionNegated"));
    m_negated->setFont(designFont(11));
    row->addWidget(m_negated);
    m_remove = new PortalPlainButton(this);
    m_remove->setObjectName(QStringLiteral("removeCondition"));
    m_remove->setAccessibleName(QStringLiteral("删除条件"));
    row->addWidget(m_remove);
}

void SmartRuleConditionRow::showCondition(const RuleCondition& condition)
{
    showCase(m_field, condition.field);
    m_value->setStoredText(condition.value);
    // Set only when it differs, under a blocker, so the programmatic toggle reaches no listener.
    if (m_negated->isChecked() != condition.negated) {
        const QSignalBlocker blocker(m_negated);
        m_negated->setChecked(condition.negated);
    }
}

void SmartRuleConditionRow::setColors(const QColor& secondary)
{
    m_remove->setSymbol(QStringLiteral("minus.circle"), 12, secondary);
}

SmartRuleCard::SmartRuleCard(MorvanteelStore& store, platform::DesktopServices& services,
                             DesignEnvironment& environment, const QUuid& ruleID, QWidget* parent)
    : LiquidGlassSurfaceFrame(environment, parent)
    , m_store(store)
    , m_services(services)
    , m_ruleID(ruleID)
{
    setObjectName(QStringLiteral("ruleCard"));
    setModifier(liquidGlassSurface(FenceTintPalette::crystal, 16, 0.72, false, false, false));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    // Top row: enabled, symbol, name, priority, delete.
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    m_enabled = new QuickControlSwitch(environment, QString(), this);
    m_enabled->setObjectName(QStringLiteral("ruleEnabled"));
    m_enabled->setAccessibleName(QStringLiteral("启用规则"));
    // The switch has an empty label and a width of the track plus 2; trackRect pins the track to
    // its trailing edge, here at x = 2.
    m_enabled->setFixedWidth(QuickControlSwitch::trackSize.width() + 2);
    top->addWidget(m_enabled);
    m_symbol = new GlassSymbolMark(QString(), 13, this);
    top->addWidget(m_symbol);
    m_name = new ComposingLineEdit(this);
    m_name->setObjectName(QStringLiteral("ruleName"));
    m_name->setPlaceholderText(QStringLiteral("规则名称"));
    m_name->setAccessibleName(QStringLiteral("规则名称"));
    m_name->setFrame(false);
    m_name->setFont(designFont(13, QFont::DemiBold));
    // Plain style: the name stands on the card's glass.
    QPalette plain = m_name->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    m_name->setPalette(plain);
    top->addWidget(m_name, 1);
    m_priority = new QSpinBox(this);
    m_priority->setObjectName(QStringLiteral("rulePriority"));
    m_priority->setAccessibleName(QStringLiteral("优先级"));
    m_priority->setPrefix(QStringLiteral("P"));
    m_priority->setRange(priorityMinimum, priorityMaximum);
    // One step is 5, so stepping up from 1 gives 6, 11 and so on, up to the 999 maximum.
    m_priority->setSingleStep(priorityStep);
    // Typed digits are one change, when editing finishes, not one per digit.
    m_priority->setKeyboardTracking(false);
    scrollPageWithWheelUnlessFocused(m_priority);
    m_priority->setFont(designMonospacedFont(10.5));
    top->addWidget(m_priority);
    m_delete = new PortalPlainButton(this);
    m_delete->setObjectName(QStringLiteral("deleteRule"));
    m_delete->setAccessibleName(QStringLiteral("删除规则"));
    top->addWidget(m_delete);
    column->addLayout(top);

    // Match row: mode, subfolder.
    auto* match = new QHBoxLayout();
    match->setSpacing(8);
    m_matchMode = makePicker(this);
    m_matchMode->setObjectName(QStringLiteral("matchMode"));
    m_matchMode->setAccessibleName(QStringLiteral("匹配"));
    enumpicker::fill<RuleMatchMode>(*m_matchMode);
    match->addWidget(m_matchMode);
    m_subfolderLabel = makeGlassTextLabel(QStringLiteral("子目录:"), designFont(11), this);
    m_subfolderLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    match->addWidget(m_subfolderLabel);
    m_subfolder = makeSmallField(QStringLiteral("子目录名"), this);
    m_subfolder->setObjectName(QStringLiteral("subfolderName"));
    match->addWidget(m_subfolder, 1);
    column->addLayout(match);

    // Target fence, only while some fence has an active portal tab.
    m_targetRow = new QWidget(this);
    auto* target = new QHBoxLayout(m_targetRow);
    target->setContentsMargins(0, 0, 0, 0);
    target->setSpacing(8);
    m_targetLabel = makeGlassTextLabel(QStringLiteral("目标围栏"), designFont(11), m_targetRow);
    m_targetLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    target->addWidget(m_targetLabel);
    m_targetFence = makePicker(m_targetRow);
    m_targetFence->setObjectName(QStringLiteral("targetFence"));
    m_targetFence->setAccessibleName(QStringLiteral("目标围栏"));
    m_targetFence->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_targetFence->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    target->addWidget(m_targetFence, 1);
    // Hidden until showTargets is handed at least one portal fence.
    m_targetRow->hide();
    column->addWidget(m_targetRow);

    // The rule's own folder, only while it names one: it is where the files go, in place of
    // the subfolder (a target fence with a folder still comes first).
    m_targetFolderRow = new QWidget(this);
    m_targetFolderRow->setObjectName(QStringLiteral("targetFolderRow"));
    auto* folder = new QHBoxLayout(m_targetFolderRow);
    folder->setContentsMargins(0, 0, 0, 0);
    folder->setSpacing(8);
    m_targetFolderLabel = makeGlassTextLabel(targetFolderTitle, designFont(11), m_targetFolderRow);
    m_targetFolderLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    folder->addWidget(m_targetFolderLabel);
    m_targetFolderPath = makeGlassTextLabel(QString(), designMonospacedFont(10.5), m_targetFolderRow);
    m_targetFolderPath->setObjectName(QStringLiteral("targetFolderPath"));
    // A long path keeps its start and its last folder.
    m_targetFolderPath->setElideMode(Qt::ElideMiddle);
    // Ignored horizontally so a long path never widens the card; the middle elision makes it fit.
    m_targetFolderPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    folder->addWidget(m_targetFolderPath, 1);
    m_changeTargetFolder = new PortalPlainButton(m_targetFolderRow);
    m_changeTargetFolder->setObjectName(QStringLiteral("changeTargetFolder"));
    m_changeTargetFolder->setAccessibleName(QStringLiteral("更改目标文件夹"));
    folder->addWidget(m_changeTargetFolder);
    m_clearTargetFolder = new PortalPlainButton(m_targetFolderRow);
    m_clearTargetFolder->setObjectName(QStringLiteral("clearTargetFolder"));
    m_clearTargetFolder->setAccessibleName(clearTargetFolderName);
    m_clearTargetFolder->setToolTip(clearTargetFolderName);
    folder->addWidget(m_clearTargetFolder);
    m_targetFolderRow->hide();
    column->addWidget(m_targetFolderRow);

    // Conditions, then the button that adds one.
    m_conditionsLayout = new QVBoxLayout();
    m_conditionsLayout->setSpacing(5);
    column->addLayout(m_conditionsLayout);
    m_addCondition = new PortalPlainButton(this);
    m_addCondition->setObjectName(QStringLiteral("addCondition"));
    column->addWidget(m_addCondition, 0, Qt::AlignLeft);

    // Only the user's own changes are written: the store's values are shown under blockers,
    // and pickers report `activated`, which setting an index does not send.
    connect(m_enabled, &QAbstractButton::clicked, this, [this](bool on) {
        // Toggling the rule changes what it matches, so it saves at once and asks for a plan
        // rebuild.
        write([on](SmartRule& rule) { rule.isEnabled = on; }, After::saveAndRebuildPlan);
    });
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Each keystroke changes the store in memory only; editingFinished below does the save.
        write([text](SmartRule& rule) { rule.name = text; }, After::keepInMemory);
    });
    // An empty change still goes through writeRule, so this only saves what the keystrokes left in
    // memory.
    connect(m_name, &QLineEdit::editingFinished, this, [this] { write({}, After::saveAndRebuildPlan); });
    // With keyboard tracking off this fires on each step and once when typed editing finishes.
    connect(m_priority, &QSpinBox::valueChanged, this, [this](int value) {
        write([value](SmartRule& rule) { rule.priority = value; }, After::saveAndRebuildPlan);
    });
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        // The card goes with its rule (later: this is its own handler); the callback is copied
        // before the store's signal reaches the page.
        const std::function<void(bool)> notify = onRulesSaved;
        // Undoable: the store keeps the rule and its place.
        m_store.deleteSmartRule(m_ruleID);
        if (notify)
            notify(true);
    });
    connect(m_matchMode, &QComboBox::activated, this, [this](int row) {
        const QList<RuleMatchMode> modes = allCases<RuleMatchMode>();
        // The row is read as an index into allCases, so the picker's rows must keep that order; a
        // row outside it, such as -1, writes nothing.
        if (row < 0 || row >= modes.size())
            return;
        const RuleMatchMode mode = modes.at(row);
        write([mode](SmartRule& rule) { rule.matchMode = mode; }, After::saveAndRebuildPlan);
    });
    connect(m_subfolder, &QLineEdit::textEdited, this, [this](const QString& text) {
        write([text](SmartRule& rule) { rule.targetSubfolderName = text; }, After::keepInMemory);
    });
    connect(m_subfolder, &QLineEdit::editingFinished, this, [this] { write({}, After::saveAndRebuildPlan); });
    connect(m_targetFence, &QComboBox::activated, this, [this](int row) {
        const QVariant data = m_targetFence->itemData(row);
        // Row 0, the automatic entry, carries an invalid QVariant and clears the target; every
        // other row carries a fence id.
        const std::optional<QUuid> target = data.isValid() ? std::optional(data.toUuid()) : std::nullopt;
        write([target](SmartRule& rule) { rule.targetFenceID = target; }, After::saveAndRebuildPlan);
    });
    connect(m_changeTargetFolder, &QAbstractButton::clicked, this, &SmartRuleCard::chooseTargetFolder);
    connect(m_clearTargetFolder, &QAbstractButton::clicked, this, [this] {
        // Clearing the folder lets the subfolder name apply again, which changes where files go,
        // hence the rebuild.
        write([](SmartRule& rule) { rule.targetDirectoryPath.reset(); }, After::saveAndRebuildPlan);
    });
    connect(m_addCondition, &QAbstractButton::clicked, this, [this] {
        // Saved at once, but onRulesSaved is told false, so no plan rebuild follows.
        write([](SmartRule& rule) { rule.conditions.append(SmartRulesEngine::newCondition()); }, After::save);
    });

    connect(&environment, &DesignEnvironment::changed, this, &SmartRuleCard::refreshColors);
    // Called once here so the symbols and labels have colors before the first environment change.
    refreshColors();
}

void SmartRuleCard::write(const std::function<void(SmartRule&)>& change, After after)
{
    // Wraps the change so it always reports a change; a null change just leaves the rule as is and
    // still saves as `after` says.
    writeRule(
        [&](SmartRule& rule) {
            if (change)
                change(rule);
            return true;
        },
        after);
}

void SmartRuleCard::writeCondition(const QUuid& conditionID, const std::function<void(RuleCondition&)>& change,
                                   After after)
{
    writeRule(
        [&](SmartRule& rule) {
            // Every condition with the id is changed; false when none is left, so an edit in a
            // removed condition's row leaves the rule.
            bool found = false;
            for (RuleCondition& condition : rule.conditions) {
                if (condition.id == conditionID) {
                    change(condition);
                    found = true;
                }
            }
            return found;
        },
        after);
}

void SmartRuleCard::writeRule(const std::function<bool(SmartRule&)>& change, After after)
{
    // The callback may outlive this card's handler: copy it before the store publishes.
    const std::function<void(bool)> notify = onRulesSaved;
    // keepInMemory maps to a later save; save and saveAndRebuildPlan both save now.
    const SaveTiming timing = after == After::keepInMemory ? SaveTiming::later : SaveTiming::now;
    // A field left after its rule was deleted has nothing to save.
    if (m_store.changeSmartRule(m_ruleID, change, timing) && after != After::keepInMemory && notify)
        notify(after == After::saveAndRebuildPlan);
}

void SmartRuleCard::showRule(const SmartRule& rule, const QList<PortalFenceChoice>& portalFences)
{
    // Set only when it differs, and blocked, so showing the stored value writes nothing back.
    if (m_enabled->isChecked() != rule.isEnabled) {
        const QSignalBlocker blocker(m_enabled);
        m_enabled->setChecked(rule.isEnabled);
    }
    m_symbol->setSymbolName(rule.symbolName);
    m_name->setStoredText(rule.name);
    // An imported priority outside the stepper's range is shown at its nearest end, and stays
    // stored as it is until the user steps.
    const int shownPriority = int(std::clamp<qint64>(rule.priority, priorityMinimum, priorityMaximum));
    if (m_priority->value() != shownPriority) {
        // Blocked so valueChanged does not write the clamped display value back over the stored
        // one.
        const QSignalBlocker blocker(m_priority);
        m_priority->setValue(shownPriority);
    }
    showCase(m_matchMode, rule.matchMode);
    m_subfolder->setStoredText(rule.targetSubfolderName);
    showTargets(rule, portalFences);
    // Runs after showTargets; it also redraws the subfolder label, which reads the folder it
    // stores first.
    showTargetFolder(rule);
    showConditions(rule.conditions);
}

void SmartRuleCard::showTargetFolder(const SmartRule& rule)
{
    // An empty path names no folder: the subfolder decides then, as in the tidy itself.
    const std::optional<QString> folder =
        rule.targetDirectoryPath && !rule.targetDirectoryPath->isEmpty() ? rule.targetDirectoryPath : std::nullopt;
    // Stored before refreshSubfolderLabel, which reads it to pick the label's dimming.
    m_shownTargetFolder = folder;
    m_targetFolderPath->setText(folder.value_or(QString()));
    m_targetFolderRow->setToolTip(folder.value_or(QString()));
    m_targetFolderRow->setVisible(folder.has_value());
    // The subfolder name stays as stored, shown as not applying while the folder stands.
    m_subfolder->setEnabled(!folder);
    m_subfolder->setToolTip(folder ? subfolderOverriddenHint : QString());
    refreshSubfolderLabel();
}

void SmartRuleCard::chooseTargetFolder()
{
    // The dialog opens on the folder shown, or with an empty start when there is none.
    const QString start = m_shownTargetFolder.value_or(QString());
    // The dialog runs its own event loop: the card may go with its rule meanwhile.
    const QPointer<SmartRuleCard> self(this);
    const std::optional<QString> chosen = m_services.chooseFolder(this, chooseTargetFolderTitle, start, {});
    if (!self)
        return;
    // A cancel changes nothing; a path that is not absolute names no folder here.
    const std::optional<QString> folder = chosen ? filepaths::standardizedPath(*chosen) : std::nullopt;
    if (!folder)
        return;
    // Capturing `folder` by reference holds because the store runs the change before write
    // returns.
    write([&folder](SmartRule& rule) { rule.targetDirectoryPath = *folder; }, After::saveAndRebuildPlan);
}

void SmartRuleCard::refreshSubfolderLabel()
{
    const QColor secondary = GlassPalette::secondaryForeground(schemeOf(this));
    // The label is dimmed to 45% while a folder stands, matching the disabled subfolder field.
    m_subfolderLabel->setColor(m_shownTargetFolder ? withOpacity(secondary, 0.45) : secondary);
}

void SmartRuleCard::showTargets(const SmartRule& rule, const QList<PortalFenceChoice>& portalFences)
{
    // The row hides with no fences, but the picker is still filled below so its automatic row
    // exists.
    m_targetRow->setVisible(!portalFences.isEmpty());
    const QSignalBlocker blocker(m_targetFence);
    // Refilled only when the fence list changed or the picker is still empty, so a repeated show
    // keeps the items; the blocker above covers the clear and the refill.
    if (m_shownTargets != portalFences || m_targetFence->count() == 0) {
        m_targetFence->clear();
        m_targetFence->addItem(targetAutomaticTitle, QVariant());
        for (const PortalFenceChoice& fence : portalFences)
            m_targetFence->addItem(portalPrefix + fence.title, fence.id);
        m_shownTargets = portalFences;
    }
    // A target that is no portal fence now selects no row; it stays stored until a row is picked.
    int row = 0;
    if (rule.targetFenceID) {
        row = -1;
        // Starts at 1 to skip the automatic row, whose data is invalid.
        for (int i = 1; i < m_targetFence->count(); ++i) {
            if (m_targetFence->itemData(i).toUuid() == *rule.targetFenceID)
                row = i;
        }
    }
    // Only changed when it differs, still under the blocker.
    if (m_targetFence->currentIndex() != row)
        m_targetFence->setCurrentIndex(row);
}

void SmartRuleCard::showConditions(const QList<RuleCondition>& conditions)
{
    // Reconciles m_conditionRows with `conditions` by condition id: the key, the factory for a new
    // row and the call that shows a condition, in that order.
    showKeyedRows(
        m_conditionRows, conditions, m_conditionsLayout, [](const SmartRuleConditionRow* row) { return row->conditionID(); },
        [this](const RuleCondition& condition) { return makeConditionRow(condition.id); },
        [](SmartRuleConditionRow* row, const RuleCondition& condition) { row->showCondition(condition); });
}

SmartRuleConditionRow* SmartRuleCard::makeConditionRow(const QUuid& conditionID)
{
    auto* row = new SmartRuleConditionRow(conditionID, this);
    // A new row is colored at once, since refreshColors reaches only the rows that exist when it
    // runs.
    row->setColors(GlassPalette::secondaryForeground(schemeOf(this)));
    // Handlers capture the condition id, not the row, so each write finds the condition as the
    // rule holds it at that moment.
    connect(row->fieldPicker(), &QComboBox::activated, this, [this, conditionID](int index) {
        const QList<RuleConditionField> fields = allCases<RuleConditionField>();
        if (index < 0 || index >= fields.size())
            return;
        const RuleConditionField field = fields.at(index);
        writeCondition(conditionID, [field](RuleCondition& condition) { condition.field = field; },
                       After::saveAndRebuildPlan);
    });
    connect(row->valueField(), &QLineEdit::textEdited, this, [this, conditionID](const QString& text) {
        writeCondition(conditionID, [text](RuleCondition& condition) { condition.value = text; }, After::keepInMemory);
    });
    connect(row->valueField(), &QLineEdit::editingFinished, this, [this, conditionID] {
        // The empty change still counts as found while the condition exists, so this saves what
        // typing kept in memory.
        writeCondition(conditionID, [](RuleCondition&) {}, After::saveAndRebuildPlan);
    });
    connect(row->negationBox(), &QAbstractButton::clicked, this, [this, conditionID](bool negated) {
        writeCondition(conditionID, [negated](RuleCondition& condition) { condition.negated = negated; },
                       After::saveAndRebuildPlan);
    });
    connect(row->removeButton(), &QAbstractButton::clicked, this, [this, conditionID] {
        // Removal changes the rule's list, so it goes through write; removeIf drops every
        // condition with the id.
        write([conditionID](SmartRule& rule) {
            rule.conditions.removeIf([&](const RuleCondition& condition) { return condition.id == conditionID; });
        }, After::saveAndRebuildPlan);
    });
    return row;
}

void SmartRuleCard::refreshColors()
{
    const ColorScheme scheme = schemeOf(this);
    const QColor secondary = GlassPalette::secondaryForeground(scheme);
    const QColor blue = GlassPalette::systemBlue(scheme);
    m_symbol->setColor(blue);
    m_delete->setSymbol(QStringLiteral("trash"), 11, secondary);
    refreshSubfolderLabel();
    m_targetLabel->setColor(GlassPalette::primaryForeground(scheme));
    m_targetFolderLabel->setColor(secondary);
    m_targetFolderPath->setColor(GlassPalette::primaryForeground(scheme));
    m_changeTargetFolder->setSymbol(QStringLiteral("folder"), 11, blue);
    m_changeTargetFolder->setLabel(changeTargetFolderTitle, designFont(11, QFont::Medium), blue);
    m_clearTargetFolder->setSymbol(QStringLiteral("xmark.circle.fill"), 12, secondary);
    m_addCondition->setSymbol(QStringLiteral("plus.circle"), 11, blue);
    m_addCondition->setLabel(QStringLiteral("添加条件"), designFont(11, QFont::Medium), blue);
    // as_const keeps the range loop from detaching the shared list.
    for (SmartRuleConditionRow* row : std::as_const(m_conditionRows))
        row->setColors(secondary);
}

} // namespace mv
