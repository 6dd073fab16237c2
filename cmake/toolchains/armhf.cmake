# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 The blindscan authors
# 32-bit ARM receivers (Cortex-A7, A9, A15, A53 in 32-bit mode): ARMv7-A,
# hard float with VFPv3-D16, Thumb-2, as Debian's armhf.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(BLINDSCAN_TRIPLE arm-linux-gnueabihf)
set(BLINDSCAN_CPU_FLAGS -march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard -mthumb)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
