# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 The blindscan authors
# 32-bit little-endian MIPS receivers (Broadcom BMIPS): MIPS32 release 1,
# soft float, so that it runs on cores without an FPU and without the kernel's
# FPU emulation.
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(BLINDSCAN_TRIPLE mipsel-linux-gnu)
set(BLINDSCAN_CPU_FLAGS -march=mips32 -msoft-float)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
