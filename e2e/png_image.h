// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading the pixels of a PNG file, as a renderer wrote it (8-bit RGB or
// RGBA, not interlaced), to check a picture by its colours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace blindscan_e2e {

struct rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const rgb&) const = default;
};

struct png_image {
  uint32_t width = 0, height = 0;
  std::vector<rgb> pixels;  // row by row; alpha composed over white

  rgb at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

// nullopt, with `error` saying why, for a file that is not such a PNG.
std::optional<png_image> read_png(const std::string& path, std::string& error);

// "#4e79a7" as a colour.
rgb colour_of(const std::string& hex);

}  // namespace blindscan_e2e
