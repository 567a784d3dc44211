# scripts/install-desktop-entry into a private home, then `--autostart` (a valid autostart entry
# that the session runs by its Exec line), then `--remove`: the entries and every installed file
# are gone, morvanteel:// has no handler any more (in mimeapps.list, the desktop
# database and for `xdg-mime query default`), and the user's other associations stay.
# Called with -DBUILD_DIR=... -DSOURCE_DIR=... ; prints "SKIP: ..." when a tool it needs is missing.
cmake_minimum_required(VERSION 3.25)

set(root "${BUILD_DIR}/user-install-check")
set(home "${root}/home")
set(name org.morvanteel.Morvanteel)
set(script "${SOURCE_DIR}/scripts/install-desktop-entry")

find_program(XDG_MIME xdg-mime)
if(NOT XDG_MIME)
  message("SKIP: xdg-mime is not installed (Debian package xdg-utils)")
  return()
endif()

# Runs a command in the private home, with no desktop of its own for xdg-mime to ask.
function(in_home out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=XDG_CURRENT_DESKTOP --unset=DESKTOP_SESSION
                          --unset=KDE_FULL_SESSION --unset=GNOME_DESKTOP_SESSION_ID --unset=DISPLAY
                          "HOME=${home}" "XDG_DATA_HOME=${home}/.local/share" "XDG_CONFIG_HOME=${home}/.config"
                          "XDG_DATA_DIRS=${root}/system/share" "XDG_CONFIG_DIRS=${root}/system/config"
                          ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
  endif()
  string(STRIP "${output}" output)
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${root}")
file(MAKE_DIRECTORY "${root}/system/share" "${root}/system/config")
set(mimeapps "${home}/.config/mimeapps.list")
file(WRITE "${mimeapps}" "[Default Applications]\ntext/plain=other-editor.desktop\n\n[Added Associations]\ntext/plain=other-editor.desktop;\n")

in_home(output "${script}" "${BUILD_DIR}")
set(entry "${home}/.local/share/applications/${name}.desktop")
if(NOT EXISTS "${entry}" OR NOT EXISTS "${home}/.local/bin/morvanteel")
  message(FATAL_ERROR "scripts/install-desktop-entry installed no program or entry:\n${output}")
endif()
in_home(handler "${XDG_MIME}" query default x-scheme-handler/morvanteel)
if(NOT handler STREQUAL "${name}.desktop")
  message(FATAL_ERROR "after installing, morvanteel:// opens '${handler}', not ${name}.desktop")
endif()

in_home(output "${script}" --autostart)
set(autostart "${home}/.config/autostart/${name}.desktop")
if(NOT EXISTS "${autostart}")
  message(FATAL_ERROR "no autostart entry after --autostart:\n${output}")
endif()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${autostart}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate ${autostart} (${result}):\n${output}")
  endif()
endif()
file(READ "${autostart}" content)
if(NOT content MATCHES "\nExec=${home}/.local/bin/morvanteel %u\n" OR content MATCHES "\n(DBusActivatable|MimeType)=")
  message(FATAL_ERROR "${autostart} does not run the installed program by its Exec line:\n${content}")
endif()

in_home(output "${script}" --remove)

file(GLOB_RECURSE left LIST_DIRECTORIES false RELATIVE "${home}" "${home}/*")
list(REMOVE_ITEM left ".config/mimeapps.list" ".local/share/applications/mimeinfo.cache")
if(left)
  message(FATAL_ERROR "left after --remove: ${left}\n${output}")
endif()
file(READ "${mimeapps}" lists)
if(lists MATCHES "morvanteel" OR NOT lists MATCHES "\\[Default Applications\\]\ntext/plain=other-editor.desktop\n"
   OR NOT lists MATCHES "\\[Added Associations\\]\ntext/plain=other-editor.desktop;\n")
  message(FATAL_ERROR "${mimeapps} after --remove:\n${lists}")
endif()
set(cache "${home}/.local/share/applications/mimeinfo.cache")
if(EXISTS "${cache}")
  file(READ "${cache}" content)
  if(content MATCHES "morvanteel")
    message(FATAL_ERROR "${cache} still names the entry:\n${content}")
  endif()
endif()
in_home(handler "${XDG_MIME}" query default x-scheme-handler/morvanteel)
if(NOT handler STREQUAL "")
  message(FATAL_ERROR "after --remove, morvanteel:// still opens '${handler}'")
endif()
file(REMOVE_RECURSE "${root}")
message("installed and removed for the user")
