# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 The blindscan authors
# Checks a receiver binary: stripped size within budget and, for MIPS, no
# instruction that a MIPS32 release 1 core lacks and no FPU instruction.
# Usage: cmake -DBINARY=file -DPRESET=preset [-DMAX_SIZE=bytes]
#   -P receiver_binary_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/receiver_build.cmake)
skip_unless_built()
if(NOT EXISTS ${BINARY})
  return()
endif()

# The tool's budget; the export, which also compares with a receiver's own
# satellites.xml, has more.
set(max_size 40000)
if(DEFINED MAX_SIZE)
  set(max_size ${MAX_SIZE})
endif()
file(SIZE ${BINARY} size)
message("${PRESET}: ${size} bytes (at most ${max_size})")
if(size GREATER max_size)
  message(FATAL_ERROR "${BINARY} is ${size} bytes, more than ${max_size}")
endif()

if(NOT PRESET STREQUAL "mipsel")
  return()
endif()
execute_process(COMMAND mipsel-linux-gnu-objdump -d --no-show-raw-insn ${BINARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mipsel-linux-gnu-objdump -d ${BINARY} failed")
endif()
# One mnemonic per line of code: "  400190:\tlui\tgp,0x42".
string(REGEX MATCHALL ":\t[a-z][a-z0-9.]*" mnemonics "${listing}")
list(TRANSFORM mnemonics REPLACE ":\t" "")
list(LENGTH mnemonics total)

set(release2_only ext ins seb seh wsbh rotr rotrv di ei ehb synci rdpgpr
  wrpgpr jr.hb jalr.hb mfhc1 mthc1)
set(fpu_moves lwc1 swc1 ldc1 sdc1 lwxc1 swxc1 ldxc1 sdxc1 luxc1 suxc1
  mtc1 mfc1 mthc1 mfhc1 ctc1 cfc1 bc1t bc1f bc1tl bc1fl)
set(release2 "")
set(fpu "")
foreach(mnemonic ${mnemonics})
  if(mnemonic IN_LIST release2_only)
    list(APPEND release2 ${mnemonic})
  endif()
  # Arithmetic on FPU registers carries a format suffix: add.d, cvt.s.w, c.eq.d.
  if(mnemonic IN_LIST fpu_moves OR mnemonic MATCHES "\\.(s|d|w|l|ps)$")
    list(APPEND fpu ${mnemonic})
  endif()
endforeach()
list(LENGTH release2 release2_count)
list(LENGTH fpu fpu_count)
message("mipsel: ${total} instructions, ${release2_count} MIPS32 release 2 only, "
  "${fpu_count} FPU")
if(release2_count GREATER 0)
  list(REMOVE_DUPLICATES release2)
  message(FATAL_ERROR "release 2 instructions, which a MIPS32 release 1 core "
    "does not have: ${release2}")
endif()
if(fpu_count GREATER 0)
  list(REMOVE_DUPLICATES fpu)
  message(FATAL_ERROR "FPU instructions in a soft-float binary: ${fpu}")
endif()
