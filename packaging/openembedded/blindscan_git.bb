# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 The blindscan authors
SUMMARY = "Blind scan of a satellite tuner frontend for DVB-S and DVB-S2 transponders"
DESCRIPTION = "blindscan asks the receiver's tuner driver to blind-scan a frequency \
range through /proc/stb/frontend/N/bs_ctrl and bs_info, and prints one line per \
transponder found. blindscan-export turns those lines into DVBv5 channel files, \
satellites.xml elements or a band plan picture. blindscan-satellite sets the LNB \
through the DVB frontend devices and blind-scans every polarisation and band of a \
satellite on the free tuners at once."
SECTION = "console/utils"
LICENSE = "GPL-2.0-or-later"
LIC_FILES_CHKSUM = "file://COPYING;md5=b234ee4d69f5fce4486a80fdaf4a4263"

# The project's git repository: set it in your layer (a bbappend or local.conf),
# with SRCREV pinned to the commit your image ships.
BLINDSCAN_GIT_URI ??= "git://git.example.invalid/blindscan.git;protocol=https"
SRC_URI = "${BLINDSCAN_GIT_URI};branch=main"
SRCREV ??= "${AUTOREV}"
PV = "1.0.0+git"

S = "${WORKDIR}/git"

inherit cmake

EXTRA_OECMAKE = "-DBUILD_TESTING=OFF"

PACKAGES =+ "${PN}-export"
FILES:${PN}-export = "${bindir}/blindscan-export"
SUMMARY:${PN}-export = "Report lines of blindscan to DVBv5 channel files, satellites.xml or a band plan"

PACKAGES =+ "${PN}-satellite"
FILES:${PN}-satellite = "${bindir}/blindscan-satellite"
SUMMARY:${PN}-satellite = "LNB set up and a whole satellite blind-scanned on the free tuners"
