# `cmake --install` into a DESTDIR under the build folder, then the build's `uninstall` target:
# every file the install manifest names is gone, nothing else is left under the DESTDIR but the
# desktop database that was there before, and that database no longer names the entry.
# Called with -DBUILD_DIR=... ; prints "SKIP: ..." when a tool it needs is missing.
cmake_minimum_required(VERSION 3.25)

set(root "${BUILD_DIR}/uninstall-check")
set(prefix "/opt/morvanteel-uninstall")
set(base "${root}${prefix}")
set(name org.morvanteel.Morvanteel)

find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
if(NOT UPDATE_DESKTOP_DATABASE)
  message("SKIP: update-desktop-database is not installed (Debian package desktop-file-utils)")
  return()
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE "${root}")
# A desktop database in the folder the entry goes to, as on an installed system.
set(applications "${base}/share/applications")
file(MAKE_DIRECTORY "${applications}")
run("${UPDATE_DESKTOP_DATABASE}" -q "${applications}")

run("${CMAKE_COMMAND}" -E env "DESTDIR=${root}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
run("${UPDATE_DESKTOP_DATABASE}" -q "${applications}")
file(READ "${applications}/mimeinfo.cache" cache)
if(NOT cache MATCHES "x-scheme-handler/morvanteel=${name}\\.desktop")
  message(FATAL_ERROR "the installed entry is not in the desktop database:\n${cache}")
endif()
file(STRINGS "${BUILD_DIR}/install_manifest.txt" installed)
if(NOT "${prefix}/bin/morvanteel" IN_LIST installed OR NOT "${prefix}/share/applications/${name}.desktop" IN_LIST installed
   OR NOT "${prefix}/share/dbus-1/services/${name}.service" IN_LIST installed)
  message(FATAL_ERROR "the install manifest misses the program or its entries:\n${installed}")
endif()

run("${CMAKE_COMMAND}" -E env "DESTDIR=${root}" "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target uninstall)

foreach(path IN LISTS installed)
  set(path "${root}${path}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(FATAL_ERROR "left after uninstalling: ${path}")
  endif()
endforeach()
file(GLOB_RECURSE left LIST_DIRECTORIES false "${root}/*")
list(REMOVE_ITEM left "${applications}/mimeinfo.cache")
if(left)
  message(FATAL_ERROR "left after uninstalling: ${left}")
endif()
if(EXISTS "${base}/lib/morvanteel")
  message(FATAL_ERROR "the program's own library folder is left after uninstalling")
endif()
file(READ "${applications}/mimeinfo.cache" cache)
if(cache MATCHES "morvanteel")
  message(FATAL_ERROR "the desktop database still names the entry:\n${cache}")
endif()
file(REMOVE_RECURSE "${root}")
message("installed and removed")
