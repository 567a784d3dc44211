#pragma once

#include "design/DesignEnvironment.h"

#include <QPalette>

#include <optional>

namespace mv {

// `palette` with the roles Qt's own controls draw with (text fields, pickers, steppers, menus'
// text) in the colours of `scheme`.
[[nodiscard]] QPalette controlPalette(QPalette palette, ColorScheme scheme);

// The application palette of `scheme`: every role, so that nothing of a palette of the other
// scheme shows through, in the colours of controlPalette.
[[nodiscard]] QPalette applicationPalette(ColorScheme scheme, const QPalette& base);

// Keeps the application's palette of the desktop's colour scheme. Qt's palette comes from its
// platform theme, which may know nothing of the desktop's choice (no GTK theme plug-in) or
// read it only at start; every part that Qt draws (menus, fields, pickers, dialogs) and every
// design environment that follows the palette takes the scheme from it. While the palette
// already is of the desktop's scheme it is left alone; else ours stands in for it until the
// scheme comes back to the palette's own, or the desktop stops saying.
class ApplicationSchemePalette final {
public:
    ApplicationSchemePalette() = default;
    // Puts the application's own palette back.
    ~ApplicationSchemePalette();
    ApplicationSchemePalette(const ApplicationSchemePalette&) = delete;
    ApplicationSchemePalette& operator=(const ApplicationSchemePalette&) = delete;

    // The desktop's scheme; none: whatever the application's own palette says.
    void follow(std::optional<ColorScheme> scheme);
    bool isStandingIn() const { return m_ownPalette.has_value(); }

private:
    void restore();

    // The application's palette from before ours, while ours stands in for it.
    std::optional<QPalette> m_ownPalette;
};

} // namespace mv
