#pragma once

#include <QList>
#include <QSize>

class QWidget;

// The sizes the control center is looked at in: the size its window opens with and its least
// size.
struct ControlCenterSize {
    const char* name;
    QSize size;
};
QList<ControlCenterSize> controlCenterSizes();

// The controls under `root` (itself included) that show a text or take room in a header:
// labels, pill buttons, badges and pickers, those shown only.
QList<QWidget*> headerControls(QWidget* root);

// Fails the running test where one of `controls` shows its text cut (a label elided or short of
// the height its lines need, a button or badge narrower than its title), overlaps another, or
// reaches out of `page`.
void verifyHeaderReadsWhole(const QWidget* page, const QList<QWidget*>& controls);
