# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 The blindscan authors
# 64-bit ARM receivers: ARMv8-A.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BLINDSCAN_TRIPLE aarch64-linux-gnu)
set(BLINDSCAN_CPU_FLAGS -march=armv8-a)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
