// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// A small PNG reader: chunks, zlib inflation, and the five row filters.
#include "e2e/png_image.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace blindscan_e2e {

namespace {

// Reads four bytes as a big-endian value, e.g. 00 00 01 0D gives 269. at must leave four bytes in
// range.
uint32_t big_endian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Predicts from left a, above b and upper-left c: whichever lies nearest p = a + b - c, ties going
// to a, then to b. For a=10, b=20, c=15: p=15, pa=5, pb=5, pc=0, so c is returned.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

std::optional<png_image> read_png(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty or unreadable path also ends here, since the read gives fewer than eight bytes.
  if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    error = "not a PNG file";
    return std::nullopt;
  }
  png_image image;
  size_t channels = 0;
  std::string compressed;
  // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, hence 12 bytes
  // besides the data. The CRC is skipped over, and a chunk running past the end stops the walk.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = big_endian(file, at);
    const std::string type = file.substr(at + 4, 4);
    if (at + 12 + length > file.size()) break;
    const std::string data = file.substr(at + 8, length);
    if (type == "IHDR") {
      image.width = big_endian(data, 0);
      image.height = big_endian(data, 4);
      const int depth = static_cast<uint8_t>(data[8]), colour = static_cast<uint8_t>(data[9]);
      // Colour type 6 is RGBA with four channels and 2 is RGB with three; any other type leaves 0
      // and is rejected. data[12] is the interlace method.
      channels = colour == 6 ? 4 : colour == 2 ? 3 : 0;
      if (depth != 8 || channels == 0 || data[12] != 0) {
        error = "not an 8-bit RGB or RGBA PNG without interlacing";
        return std::nullopt;
      }
    } else if (type == "IDAT") {
      // The IDAT chunks are one zlib stream split up, so they are joined before a single
      // uncompress.
      compressed += data;
    }
    at += 12 + length;
  }
  // Each row inflates to one filter byte plus stride bytes; width 100 RGB gives stride 300 and 301
  // bytes per row.
  const size_t stride = image.width * channels;
  std::vector<uint8_t> raw((stride + 1) * image.height);
  uLongf size = raw.size();
  // channels stays 0 when no IHDR came. The inflated size must match exactly, so short data is
  // rejected too.
  if (channels == 0 || uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                                  compressed.size()) != Z_OK ||
      size != raw.size()) {
    error = "the image data does not inflate to its size";
    return std::nullopt;
  }
  std::vector<uint8_t> rows(stride * image.height);
  for (size_t y = 0; y < image.height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* line = &raw[y * (stride + 1) + 1];
    uint8_t* row = &rows[y * stride];
    const uint8_t* above = y > 0 ? &rows[(y - 1) * stride] : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      // a, b and c are the same channel's left, above and upper-left bytes, taken from rows
      // already unfiltered, and 0 outside the image.
      const int a = i >= channels ? row[i - channels] : 0;
      const int b = above != nullptr ? above[i] : 0;
      const int c = above != nullptr && i >= channels ? above[i - channels] : 0;
      int predicted = 0;
      // Filter 0 and any unknown filter byte leave the prediction 0, keeping the bytes as stored.
      switch (filter) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = paeth(a, b, c); break;
        default: break;
      }
      // The cast wraps the sum modulo 256, as the PNG filters require.
      row[i] = static_cast<uint8_t>(line[i] + predicted);
    }
  }
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t p = 0; p < image.pixels.size(); ++p) {
    const uint8_t* px = &rows[p * channels];
    const int alpha = channels == 4 ? px[3] : 255;
    // Composites over white: v=0 with alpha 128 gives (0 + 255*127)/255 = 127. RGB images use
    // alpha 255 and keep v.
    const auto over_white = [alpha](int v) {
      return static_cast<uint8_t>((v * alpha + 255 * (255 - alpha)) / 255);
    };
    image.pixels[p] = {over_white(px[0]), over_white(px[1]), over_white(px[2])};
  }
  return image;
}

rgb colour_of(const std::string& hex) {
  // Skips the leading character; "#4e79a7" gives 0x4e79a7, so r=0x4e, g=0x79 and b=0xa7.
  const unsigned long value = std::strtoul(hex.c_str() + 1, nullptr, 16);
  return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value)};
}

}  // namespace blindscan_e2e
