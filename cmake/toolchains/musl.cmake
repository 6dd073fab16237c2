# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 The blindscan authors
# Shared part of the receiver toolchains: Debian's cross compiler for
# BLINDSCAN_TRIPLE (package g++-TRIPLE), with a static musl built for
# BLINDSCAN_CPU_FLAGS in place of the target's glibc. musl is built from
# Debian's source package once per build tree (build-musl) and reused; the
# tool links nothing else but libgcc, so every instruction in the binary was
# compiled for those CPU flags.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${BLINDSCAN_TRIPLE}-g++)

# try_compile projects read this file again, in a directory of their own.
if(NOT BLINDSCAN_MUSL_PREFIX)
  set(BLINDSCAN_MUSL_PREFIX ${CMAKE_BINARY_DIR}/musl)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BLINDSCAN_MUSL_PREFIX)

set(musl ${BLINDSCAN_MUSL_PREFIX})
if(NOT EXISTS ${musl}/lib/libc.a)
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/build-musl ${BLINDSCAN_TRIPLE} ${musl}
      ${BLINDSCAN_CPU_FLAGS}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "musl for ${BLINDSCAN_TRIPLE} could not be built "
      "(see the message above); a receiver build has no other C library")
  endif()
endif()

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion
  OUTPUT_VARIABLE gcc_version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
  OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
set(libstdcxx /usr/${BLINDSCAN_TRIPLE}/include/c++/${gcc_version})

# The kernel's user-space headers of the target (linux/, asm/ and
# asm-generic/ from Debian's cross package, nothing of its glibc), for the
# frontend device's ioctls; musl ships none.
set(kernel_headers ${musl}/kernel-headers)
foreach(dir linux asm asm-generic)
  if(NOT EXISTS ${kernel_headers}/${dir})
    file(MAKE_DIRECTORY ${kernel_headers})
    file(CREATE_LINK /usr/${BLINDSCAN_TRIPLE}/include/${dir} ${kernel_headers}/${dir} SYMBOLIC)
  endif()
endforeach()

# Headers: libstdc++'s (header-only parts; the library is not linked), then
# musl's in place of glibc's, then the kernel's. libstdc++'s configuration for the target tests
# glibc's version with __GLIBC_PREREQ, which musl does not define.
string(JOIN " " CMAKE_CXX_FLAGS_INIT ${BLINDSCAN_CPU_FLAGS}
  -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections
  -nostdinc -isystem ${libstdcxx} -isystem ${libstdcxx}/${BLINDSCAN_TRIPLE}
  -isystem ${musl}/include -isystem ${kernel_headers} -isystem ${gcc_include}
  "'-D__GLIBC_PREREQ(major,minor)=0'")

# Links musl's start files and libc.a, and libgcc for what the compiler
# itself calls (which calls back into libc); crti.o and crtn.o must enclose
# everything else.
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> -nostdlib -static ${musl}/lib/crt1.o ${musl}/lib/crti.o <OBJECTS> -o <TARGET> <LINK_LIBRARIES> -Wl,--start-group ${musl}/lib/libc.a -lgcc -Wl,--end-group ${musl}/lib/crtn.o")

# A static musl binary has no loader that would make a RELRO segment
# read-only; without it the data need not start on a fresh (up to 64 KiB) page.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-z,norelro")

set(CMAKE_FIND_ROOT_PATH ${musl})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
