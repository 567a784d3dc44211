/*
 * Rewrites a text's platform words through one shared replacer; the two public functions differ
 * only in what "⌘" becomes, and the other words come from one fixed table.
 */
#include "core/models/PlatformWords.h"

#include <array>
#include <utility>

namespace mv {

namespace {

QString replaced(QString text, const QString& command)
{
    // Every occurrence of each row is replaced, row after row; no replacement holds a word of the
    // table, so the order of the rows does not change the result.
    static const std::array<std::pair<QString, QString>, 3> words{{
        {QStringLiteral("⌥"), QStringLiteral("Alt+")},
        {QStringLiteral("访达"), QStringLiteral("文件管理器")},
        {QStringLiteral("废纸篓"), QStringLiteral("回收站")},
    }};
    text.replace(QStringLiteral("⌘"), command);
    for (const auto& [from, to] : words)
        text.replace(from, to);
    return text;
}

} // namespace

QString withPlatformWords(const QString& text)
{
    return replaced(text, QStringLiteral("Ctrl+"));
}

QString withGlobalHotKeyWords(const QString& text)
{
    return replaced(text, QStringLiteral("Super+"));
}

} // namespace mv
