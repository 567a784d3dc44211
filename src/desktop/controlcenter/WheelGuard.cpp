#include "desktop/controlcenter/WheelGuard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace mv {

namespace {

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

    static WheelGuard* shared()
    {
        // One for the whole application, gone with it.
        static WheelGuard* guard = nullptr;
        if (!guard)
            guard = new WheelGuard(qApp);
        return guard;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
            return false;
        // Ignored and filtered: the application passes the turn on to the parents, up to the
        // scroll area.
        event->ignore();
        return true;
    }
};

} // namespace

void scrollPageWithWheelUnlessFocused(QWidget* control)
{
    // Clicked or tabbed into, not focused by the wheel itself.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(WheelGuard::shared());
}

} // namespace mv
