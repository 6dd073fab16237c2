# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 The blindscan authors
# Installs a build tree into a scratch prefix, component by component, and
# checks that each component brings exactly its files.
# Usage: cmake -DBUILD=dir -DPREFIX=dir [-DCOMPONENTS=tool,export,satellite,sim]
#   [-DTARGET=preset] -P install_test.cmake
# With PRESET, BUILD is a receiver build, skipped when it was never built.
if(PRESET)
  include(${CMAKE_CURRENT_LIST_DIR}/receiver_build.cmake)
  set(BINARY ${BUILD}/blindscan)
  skip_unless_built()
  if(NOT EXISTS ${BINARY})
    return()
  endif()
endif()
if(NOT COMPONENTS)
  set(COMPONENTS tool export satellite sim)
endif()
string(REPLACE "," ";" COMPONENTS "${COMPONENTS}")
set(expected_tool "bin/blindscan;share/man/man1/blindscan.1")
set(expected_export "bin/blindscan-export;share/man/man1/blindscan-export.1")
set(expected_satellite "bin/blindscan-satellite;share/man/man1/blindscan-satellite.1")
set(expected_sim "bin/blindscan-sim;share/man/man1/blindscan-sim.1")
file(REMOVE_RECURSE ${PREFIX})
foreach(component ${COMPONENTS})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD}
      --prefix ${PREFIX}/${component} --component ${component}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "installing ${component} from ${BUILD} failed")
  endif()
  file(GLOB_RECURSE installed RELATIVE ${PREFIX}/${component} ${PREFIX}/${component}/*)
  list(SORT installed)
  if(NOT installed STREQUAL expected_${component})
    message(FATAL_ERROR "${component} installed: ${installed}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
