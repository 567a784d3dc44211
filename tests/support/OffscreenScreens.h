#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>

#include <utility>

// Points Qt at its offscreen platform with these screens, named and placed, at 96 dpi, by a
// configuration file written into `folder`: call it before the QGuiApplication exists. The
// platform takes its screens in the order of their names, the first the primary. False when the
// file cannot be written.
inline bool useOffscreenScreens(const QString& folder, const QList<std::pair<QString, QRect>>& screens)
{
    QJsonArray list;
    for (const auto& [name, geometry] : screens)
        list.append(QJsonObject{{QStringLiteral("name"), name},
                                {QStringLiteral("x"), geometry.x()},
                                {QStringLiteral("y"), geometry.y()},
                                {QStringLiteral("width"), geometry.width()},
                                {QStringLiteral("height"), geometry.height()},
                                {QStringLiteral("logicalDpi"), 96},
                                {QStringLiteral("logicalBaseDpi"), 96},
                                {QStringLiteral("dpr"), 1}});
    const QByteArray configuration = QJsonDocument(QJsonObject{{QStringLiteral("screens"), list}}).toJson();
    const QString path = folder + QStringLiteral("/screens.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration) != configuration.size())
        return false;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
}
