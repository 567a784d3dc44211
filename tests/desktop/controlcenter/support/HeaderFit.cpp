/*
 * Helpers for tests that check a control-center header reads whole. headerControls collects the
 * visible labels, pill buttons, badges and combo boxes under a root. verifyHeaderReadsWhole then
 * checks each control's text, that it lies inside the part of the page that shows, and that no two
 * unrelated controls overlap. A label must draw its whole text, apart from spaces at line breaks,
 * and be tall enough for its lines. A button or badge must be at least its size hint. Failures go
 * through QVERIFY2, so the running test is marked failed.
 */
#include "desktop/controlcenter/support/HeaderFit.h"

#include "design/GlassTextLabel.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassPillButton.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QtTest>

#include <cmath>

namespace {

// Drops every whitespace character. A label that wrapped its text, adding a newline or losing the
// space at a break, then compares equal to the original.
QString withoutSpaces(const QString& text)
{
    QString squeezed;
    for (const QChar c : text) {
        if (!c.isSpace())
            squeezed.append(c);
    }
    return squeezed;
}

// Gives a name for failure messages: the label's text, the button's title, the badge's text, else
// the object name, else the class name.
QString nameOf(const QWidget* control)
{
    if (const auto* label = qobject_cast<const mv::GlassTextLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const mv::LiquidGlassPillButton*>(control))
        return button->title();
    if (const auto* badge = qobject_cast<const mv::LiquidGlassBadge*>(control))
        return badge->text();
    return control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                           : control->objectName();
}

// Combo boxes match neither branch, so for them only place and overlap are checked.
void verifyTextWhole(const QWidget* control)
{
    if (const auto* label = qobject_cast<const mv::GlassTextLabel*>(control)) {
        // What the label draws in its width, line breaks and the spaces at them aside.
        const QString drawn = label->displayedText(label->width());
        QVERIFY2(withoutSpaces(drawn) == withoutSpaces(label->text()),
                 qPrintable(QStringLiteral("“%1” is drawn as “%2” in %3 px")
                                .arg(label->text(), drawn)
                                .arg(label->width())));
        // Counts the lines by newlines. For example, "a\nb" is 2 lines.
        const qsizetype lines = drawn.split(u'\n').size();
        // Floors the needed height, so a shortfall of less than a pixel passes. For example, 17.4
        // px lines × 2 need 34 px.
        const int needed = int(std::floor(QFontMetricsF(label->textFont()).height() * qreal(lines)));
        QVERIFY2(label->height() >= needed, qPrintable(QStringLiteral("“%1” needs %2 px for %3 lines, has %4")
                                                           .arg(label->text())
                                                           .arg(needed)
                                                           .arg(lines)
                                                           .arg(label->height())));
        return;
    }
    if (qobject_cast<const mv::LiquidGlassPillButton*>(control) || qobject_cast<const mv::LiquidGlassBadge*>(control)) {
        // Narrower than its hint, the title is elided.
        QVERIFY2(control->width() >= control->sizeHint().width() && control->height() >= control->sizeHint().height(),
                 qPrintable(QStringLiteral("“%1” is %2 × %3, needs %4 × %5")
                                .arg(nameOf(control))
                                .arg(control->width())
                                .arg(control->height())
                                .arg(control->sizeHint().width())
                                .arg(control->sizeHint().height())));
    }
}

// The part of `widget` that shows, in its own coordinates: its rectangle clipped by each of
// its parents' up to the window.
QRect shownArea(const QWidget* widget)
{
    QRect area = widget->rect();
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        area &= QRect(widget->mapFrom(parent, QPoint()), parent->size());
    return area;
}

} // namespace

QList<ControlCenterSize> controlCenterSizes()
{
    // The window is never smaller than the view in it.
    return {{"opened", QSize(1080, 700)}, {"least", QSize(960, 640)}};
}

QList<QWidget*> headerControls(QWidget* root)
{
    // The root itself is checked too, ahead of its descendants.
    QList<QWidget*> candidates{root};
    candidates.append(root->findChildren<QWidget*>());
    QList<QWidget*> controls;
    for (QWidget* widget : std::as_const(candidates)) {
        const bool kind = qobject_cast<mv::GlassTextLabel*>(widget) || qobject_cast<mv::LiquidGlassPillButton*>(widget)
            || qobject_cast<mv::LiquidGlassBadge*>(widget) || qobject_cast<QComboBox*>(widget);
        // Hidden controls take no room and show no text, so they are left out.
        if (kind && widget->isVisible())
            controls.append(widget);
    }
    return controls;
}

void verifyHeaderReadsWhole(const QWidget* page, const QList<QWidget*>& controls)
{
    // An empty list fails, so a header in which nothing was found cannot pass.
    QVERIFY(!controls.isEmpty());
    QList<QRect> places;
    for (const QWidget* control : controls) {
        QVERIFY2(control->isVisible(), qPrintable(nameOf(control)));
        verifyTextWhole(control);
        // A QVERIFY2 failure inside verifyTextWhole returns only from that function. The failed
        // state is checked here so this function stops too.
        if (QTest::currentTestFailed())
            return;
        const QRect place(control->mapTo(page, QPoint()), control->size());
        // A page wider than the window is cut at the window's edge.
        const QRect shown = shownArea(page);
        QVERIFY2(shown.contains(place), qPrintable(QStringLiteral("“%1” at %2,%3 %4 × %5 leaves the shown page %6,%7 %8 × %9")
                                                       .arg(nameOf(control))
                                                       .arg(place.x())
                                                       .arg(place.y())
                                                       .arg(place.width())
                                                       .arg(place.height())
                                                       .arg(shown.x())
                                                       .arg(shown.y())
                                                       .arg(shown.width())
                                                       .arg(shown.height())));
        places.append(place);
    }
    // Each pair is checked once, with i below j.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            // A control inside another (a pill in its picker) is no overlap.
            if (controls.at(i)->isAncestorOf(controls.at(j)) || controls.at(j)->isAncestorOf(controls.at(i)))
                continue;
            QVERIFY2(!places.at(i).intersects(places.at(j)),
                     qPrintable(QStringLiteral("“%1” and “%2” overlap").arg(nameOf(controls.at(i)), nameOf(controls.at(j)))));
        }
    }
}
