/*
 * Declares the badge widget. minimumSizeHint returns sizeHint and the size policy is fixed, so
 * layouts keep it at exactly its measured size. The static sizeFor and paint let other drawing
 * code produce identical badges without creating a widget.
 */
#pragma once

#include "core/models/ModelEnums.h"
#include "design/DesignEnvironment.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace mv {

// A small capsule label: an optional symbol, then the text.
class LiquidGlassBadge final : public QWidget {
    Q_OBJECT
public:
    LiquidGlassBadge(DesignEnvironment& environment, const QString& text, FenceTintPalette tint,
                     const std::optional<QString>& systemImage = std::nullopt, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTint(FenceTintPalette tint);
    FenceTintPalette tint() const { return m_tint; }
    void setSystemImage(const std::optional<QString>& systemImage);
    std::optional<QString> systemImage() const { return m_systemImage; }

    // This is the unrounded size; sizeHint rounds it and adds one pixel of width.
    static QSizeF sizeFor(const QString& text, const std::optional<QString>& systemImage);
    static void paint(QPainter& painter, const QRectF& rect, const QString& text, FenceTintPalette tint,
                      const std::optional<QString>& systemImage, ColorScheme scheme);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The environment is held by reference and read on every paint, so it must outlive the badge.
    DesignEnvironment& m_environment;
    QString m_text;
    FenceTintPalette m_tint;
    std::optional<QString> m_systemImage;
};

} // namespace mv
