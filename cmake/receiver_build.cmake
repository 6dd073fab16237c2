# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 The blindscan authors
# Included by the receiver test scripts: a receiver preset that was never
# built skips its test (CTest sees "SKIPPED: "), except under CI=true, where
# every receiver binary must be there.
# REQUIRES: BINARY, the receiver binary; PRESET, its preset.
function(skip_unless_built)
  if(EXISTS ${BINARY})
    return()
  endif()
  set(why "${BINARY} was never built (cmake --preset ${PRESET} && cmake --build --preset ${PRESET})")
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${why}")
  endif()
  message("SKIPPED: ${why}")
endfunction()
