/*
 * Records each request the desktop commands object emits, one QSignalSpy per signal, so a test can
 * check what was asked without anything being carried out. The spies connect in the constructor,
 * so only emissions after construction are recorded. The accessors turn the spies' recorded
 * argument lists into typed lists in emission order, and isEmpty checks all seven spies at once.
 */
#pragma once

#include "desktop/commands/DesktopCommands.h"

#include <QSignalSpy>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// What the views and controllers under test asked the program to do, recorded from the
// commands' signals instead of being carried out.
struct CommandSpies {
    explicit CommandSpies(mv::DesktopCommands& commands)
        : controlCenter(&commands, &mv::DesktopCommands::controlCenterRequested)
        , spotSearchShown(&commands, &mv::DesktopCommands::spotSearchRequested)
        , spotSearchToggled(&commands, &mv::DesktopCommands::spotSearchToggleRequested)
        , previewToggled(&commands, &mv::DesktopCommands::previewToggleRequested)
        , previewPresented(&commands, &mv::DesktopCommands::previewRequested)
        , deepLink(&commands, &mv::DesktopCommands::deepLinkRequested)
        , quit(&commands, &mv::DesktopCommands::quitRequested)
    {
    }

    QSignalSpy controlCenter;
    QSignalSpy spotSearchShown;
    QSignalSpy spotSearchToggled;
    QSignalSpy previewToggled;
    QSignalSpy previewPresented;
    QSignalSpy deepLink;
    QSignalSpy quit;

    // The pages the control center was asked for, in order (none: the page it showed last).
    QList<std::optional<mv::ControlCenterTab>> pages() const
    {
        QList<std::optional<mv::ControlCenterTab>> pages;
        // Each spy entry is one emission's argument list. Argument 0 is read back as an optional
        // tab, and QVariant::value yields an empty optional if the variant does not hold that
        // type.
        for (const QList<QVariant>& arguments : controlCenter)
            pages.append(arguments.at(0).value<std::optional<mv::ControlCenterTab>>());
        return pages;
    }
    QList<QUrl> toggledPreviews() const { return urls(previewToggled); }
    QList<std::pair<QUrl, QString>> presentedPreviews() const
    {
        QList<std::pair<QUrl, QString>> previews;
        // The first two arguments of each preview request, URL then string, are paired in the
        // order they were emitted.
        for (const QList<QVariant>& arguments : previewPresented)
            previews.append({arguments.at(0).toUrl(), arguments.at(1).toString()});
        return previews;
    }
    QList<QUrl> deepLinks() const { return urls(deepLink); }
    // No command at all.
    bool isEmpty() const
    {
        return controlCenter.isEmpty() && spotSearchShown.isEmpty() && spotSearchToggled.isEmpty()
            && previewToggled.isEmpty() && previewPresented.isEmpty() && deepLink.isEmpty() && quit.isEmpty();
    }

private:
    // Shared by the spies whose signal carries a URL first: it keeps argument 0 of each emission,
    // in recorded order.
    static QList<QUrl> urls(const QSignalSpy& spy)
    {
        QList<QUrl> urls;
        for (const QList<QVariant>& arguments : spy)
            urls.append(arguments.at(0).toUrl());
        return urls;
    }
};
