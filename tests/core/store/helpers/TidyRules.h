#pragma once

#include "core/models/SmartRuleModels.h"
#include "core/models/Uuid.h"

#include <QList>
#include <QString>

// The rules of the tidy that the journal test kills part-way, shared by the test and the helper
// program it starts: text files to "文本", pictures and notes to two folders inside "media", all
// below `inbox` and all missing before the first tidy, so the tidy makes every level of them.
inline QList<mv::SmartRule> killedTidyRules(const QString& inbox)
{
    const auto rule = [&](const QString& name, qint64 priority, const QString& extension, const QString& target) {
        mv::SmartRule r;
        r.id = mv::newUuid();
        r.name = name;
        r.symbolName = QStringLiteral("folder");
        r.isEnabled = true;
        r.priority = priority;
        r.matchMode = mv::RuleMatchMode::any;
        r.conditions = {mv::RuleCondition{mv::newUuid(), mv::RuleConditionField::fileExtension, extension, false}};
        r.targetDirectoryPath = inbox + u'/' + target;
        return r;
    };
    return {rule(QStringLiteral("文本"), 10, QStringLiteral("txt"), QStringLiteral("文本")),
            rule(QStringLiteral("图片"), 20, QStringLiteral("png"), QStringLiteral("media/图片")),
            rule(QStringLiteral("笔记"), 30, QStringLiteral("md"), QStringLiteral("media/笔记"))};
}

// Where the store of that test keeps its files, below the test's folder.
inline QString killedTidyStatePath(const QString& folder)
{
    return folder + QStringLiteral("/support/state.json");
}
