#pragma once

class QWidget;

namespace mv {

// Wheel turns over a value control (picker, stepper, slider) that the user did not click into
// go on to the page beneath, which scrolls: passing the pointer over a control while scrolling
// must not change what it holds. Once the control has the focus, the wheel is its own again.
void scrollPageWithWheelUnlessFocused(QWidget* control);

} // namespace mv
