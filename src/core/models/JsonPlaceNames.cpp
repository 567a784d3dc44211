// What the user reads for a place in a document: the thing in words ("第 2 个围栏的修改时间"),
// never the JSON key, which means nothing to someone who did not write the file.
#include "core/models/JsonCodec.h"

#include <QList>

#include <iterator>

namespace mv::json {

namespace {

struct FieldName {
    const char* key;
    const char* noun;    // the field itself (UTF-8)
    const char* element; // for a list: one of its elements (UTF-8); null otherwise
};

// Every key of the state and backup document, at any depth. A key means the same wherever it
// stands ("title" is the title of whatever holds it), so one row each.
constexpr FieldName fieldNames[] = {
    // The document.
    {"schemaVersion", "格式版本", nullptr},
    {"exportedAt", "导出时间", nullptr},
    {"preferences", "全局设置", nullptr},
    {"activeWorkspaceID", "当前工作区", nullptr},
    {"workspaces", "工作区列表", "工作区"},
    {"fences", "围栏列表", "围栏"},
    {"smartRules", "智能规则列表", "智能规则"},
    // Shared by several records.
    {"id", "标识", nullptr},
    {"name", "名称", nullptr},
    {"title", "标题", nullptr},
    {"symbolName", "图标", nullptr},
    {"kind", "类型", nullptr},
    {"createdAt", "创建时间", nullptr},
    {"isPinned", "固定状态", nullptr},
    // A workspace.
    {"accentTint", "强调色", nullptr},
    {"wallpaperPreset", "壁纸", nullptr},
    // A fence.
    {"workspaceID", "所属工作区", nullptr},
    {"tabs", "标签页列表", "标签页"},
    {"activeTabID", "当前标签页", nullptr},
    {"isCollapsed", "卷起状态", nullptr},
    {"isLocked", "锁定状态", nullptr},
    {"desktopFrame", "桌面位置与尺寸", nullptr},
    {"canvasFrame", "画布位置与尺寸", nullptr},
    {"bentoOrder", "网格布局顺序", nullptr},
    {"bentoColumnSpan", "网格布局列宽", nullptr},
    {"style", "样式", nullptr},
    {"updatedAt", "修改时间", nullptr},
    // A frame.
    {"x", "横坐标", nullptr},
    {"y", "纵坐标", nullptr},
    {"width", "宽度", nullptr},
    {"height", "高度", nullptr},
    // A fence's style.
    {"tint", "色调", nullptr},
    {"glassOpacity", "玻璃透明度", nullptr},
    {"cornerRadius", "圆角半径", nullptr},
    {"iconScale", "图标缩放", nullptr},
    {"displayDensity", "显示密度", nullptr},
    {"chameleonFadeEnabled", "变色龙淡出开关", nullptr},
    {"idleOpacity", "闲置透明度", nullptr},
    {"hoverUnrollEnabled", "悬停展开开关", nullptr},
    // A tab.
    {"portalPath", "传送门文件夹路径", nullptr},
    {"portalBookmarkBase64", "传送门文件夹书签", nullptr},
    {"portalFilter", "传送门过滤条件", nullptr},
    {"showHiddenFiles", "显示隐藏文件开关", nullptr},
    {"showExtensions", "显示扩展名开关", nullptr},
    {"sortMode", "排序方式", nullptr},
    {"manualOrder", "手动排序", "手动排序项"},
    {"items", "快捷入口列表", "快捷入口"},
    {"noteText", "便签内容", nullptr},
    {"tasks", "待办列表", "待办"},
    // An item.
    {"subtitle", "副标题", nullptr},
    {"target", "目标", nullptr},
    {"badgeText", "角标文字", nullptr},
    {"lastOpenedAt", "上次打开时间", nullptr},
    // A task.
    {"isCompleted", "完成状态", nullptr},
    {"completedAt", "完成时间", nullptr},
    {"isFlagged", "旗标", nullptr},
    // The preferences.
    {"isLayoutLocked", "全局布局锁定开关", nullptr},
    {"isDesktopCurtainHidden", "隐藏全部围栏开关", nullptr},
    {"isPeekActive", "桌面透视开关", nullptr},
    {"snapThreshold", "吸附阈值", nullptr},
    {"snapGap", "吸附间距", nullptr},
    {"magneticSnappingEnabled", "磁性吸附开关", nullptr},
    {"chameleonGlobalEnabled", "全局变色龙开关", nullptr},
    {"autoTidyOnDrop", "拖入自动整理开关", nullptr},
    {"preferrediOSLayout", "伴侣画布布局", nullptr},
    {"demoPortalRootPath", "演示文件夹路径", nullptr},
    {"lastExportDate", "上次导出时间", nullptr},
    // A smart rule and its conditions.
    {"isEnabled", "启用状态", nullptr},
    {"priority", "优先级", nullptr},
    {"matchMode", "匹配方式", nullptr},
    {"conditions", "条件列表", "条件"},
    {"field", "条件字段", nullptr},
    {"value", "条件值", nullptr},
    {"negated", "取反开关", nullptr},
    {"targetFenceID", "目标围栏", nullptr},
    {"targetSubfolderName", "目标子文件夹名称", nullptr},
    {"targetDirectoryPath", "目标文件夹路径", nullptr},
};

const FieldName* fieldName(QLatin1StringView key)
{
    for (const FieldName& name : fieldNames) {
        if (key == QLatin1StringView(name.key))
            return &name;
    }
    return nullptr;
}

} // namespace

QString placeInWords(const PathNode* node)
{
    QList<const PathNode*> chain;
    for (; node; node = node->parent)
        chain.prepend(node);
    QStringList parts;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const PathNode* step = chain[i];
        const FieldName* name = step->index >= 0 ? nullptr : fieldName(step->key);
        const bool listed = i + 1 < chain.size() && chain[i + 1]->index >= 0;
        if (step->index >= 0) {
            // Said together with its list's name, below.
            continue;
        }
        if (listed) {
            // "第 3 个围栏", not "围栏列表的第 3 个".
            const qsizetype index = chain[i + 1]->index;
            const QString element = name && name->element ? QString::fromUtf8(name->element) : QStringLiteral("项");
            parts.append(QStringLiteral("第 ") + QString::number(index + 1) + QStringLiteral(" 个") + element);
        } else {
            // A key no row names (a record that never reaches the user) is still not shown.
            parts.append(name ? QString::fromUtf8(name->noun) : QStringLiteral("一项数据"));
        }
    }
    return parts.join(u'的');
}

} // namespace mv::json
