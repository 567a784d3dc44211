#pragma once

#include "desktop/commands/ControlCenterTab.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace mv {

// The program-level commands any window may give: open the control center on a page, show or
// toggle SpotSearch, toggle or present the file preview, follow one of the program's own links,
// quit. Views and controllers hold this by reference and call a slot; the runtime that owns it
// connects each signal once to the window or the preview that carries the command out, so the
// far end of a command is found from its signal, not through a chain of handed-on callbacks.
// Nothing is carried out while nothing is connected.
class DesktopCommands final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

public Q_SLOTS:
    // None: the page the control center showed last.
    void openControlCenter(std::optional<ControlCenterTab> tab = std::nullopt) { Q_EMIT controlCenterRequested(tab); }
    // Shows SpotSearch; never hides it.
    void showSpotSearch() { Q_EMIT spotSearchRequested(); }
    // Shows SpotSearch, or hides it when shown (the hot key, a fence's search action).
    void toggleSpotSearch() { Q_EMIT spotSearchToggleRequested(); }
    // Space on a file: the preview shows it, or closes when it shows it already.
    void togglePreview(const QUrl& url) { Q_EMIT previewToggleRequested(url); }
    // The preview shows the file under this title (empty: the file's name) and stays open when
    // it shows the file already.
    void presentPreview(const QUrl& url, const QString& title) { Q_EMIT previewRequested(url, title); }
    // A link in the program's own scheme, carried out as if another program had opened it.
    void openDeepLink(const QUrl& url) { Q_EMIT deepLinkRequested(url); }
    // Ends the program, pending saves first.
    void quit() { Q_EMIT quitRequested(); }

Q_SIGNALS:
    void controlCenterRequested(std::optional<mv::ControlCenterTab> tab);
    void spotSearchRequested();
    void spotSearchToggleRequested();
    void previewToggleRequested(const QUrl& url);
    void previewRequested(const QUrl& url, const QString& title);
    void deepLinkRequested(const QUrl& url);
    void quitRequested();
};

} // namespace mv
