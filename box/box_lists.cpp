// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Prints the result lists the boxes need, "NAME SATELLITE LNB POLARISATION"
// a line, for build-box to have the simulator print each.
#include <cstdio>

#include "box/box_cases.h"

int main() {
  for (const box::result_list& list : box::kLists) {
    std::printf("%s %s %s %s\n", list.name, list.satellite, list.lnb,
                list.polarisation);
  }
  return 0;
}
