# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 The blindscan authors
################################################################################
#
# blindscan
#
################################################################################

# The project's git repository and the commit to build: set them in your
# BR2_EXTERNAL tree (or on make's command line).
BLINDSCAN_VERSION ?= main
BLINDSCAN_SITE ?= https://git.example.invalid/blindscan.git
BLINDSCAN_SITE_METHOD = git
BLINDSCAN_LICENSE = GPL-2.0+
BLINDSCAN_LICENSE_FILES = COPYING
BLINDSCAN_CONF_OPTS = -DBUILD_TESTING=OFF

$(eval $(cmake-package))
