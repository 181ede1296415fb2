// The simulated adapter's firmware image: a fixed header naming the adapter
// model it is built for and the version it carries, then the payload, with a
// checksum over both, so that the library's import and verification can tell
// a good image from a corrupt, truncated or foreign one.  Header-only: the
// simulated library reads images, tests write them.
//
// Layout (little-endian): magic "NRVFWIMG" (8 bytes), model (32, NUL-padded),
// version (32, NUL-padded), payload length (u32), FNV-1a 32-bit checksum of
// the 76 bytes before it and of the payload (u32), payload.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nrvsim::firmware {

inline constexpr char kMagic[8] = {'N', 'R', 'V', 'F', 'W', 'I', 'M', 'G'};
inline constexpr size_t kTextSize = 32;
inline constexpr size_t kHeaderSize = 8 + 2 * kTextSize + 4 + 4;
inline constexpr size_t kMaxImageSize = 64u << 20;  // what a flash part holds

// The library's statuses for a refused image.
enum : uint32_t {
  kImageCorrupt = 11,     // not an image, or its checksum does not match
  kImageTruncated = 12,   // shorter than its header says
  kImageWrongModel = 13,  // built for another adapter model
};

struct Image {
  std::string model, version;
};

inline uint32_t fnv1a(const uint8_t* data, size_t size, uint32_t hash = 2166136261u) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

inline uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

inline std::vector<uint8_t> encode(std::string_view model, std::string_view version, std::string_view payload) {
  std::vector<uint8_t> out(kHeaderSize, 0);
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  std::memcpy(out.data() + 8, model.data(), std::min(model.size(), kTextSize - 1));
  std::memcpy(out.data() + 8 + kTextSize, version.data(), std::min(version.size(), kTextSize - 1));
  const auto length = static_cast<uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) out[72 + i] = static_cast<uint8_t>(length >> (8 * i));
  out.insert(out.end(), payload.begin(), payload.end());
  const uint32_t sum = fnv1a(out.data() + kHeaderSize, payload.size(), fnv1a(out.data(), 76));
  for (int i = 0; i < 4; ++i) out[76 + i] = static_cast<uint8_t>(sum >> (8 * i));
  return out;
}

// The image `bytes` hold, or the status refusing them.
inline std::optional<Image> decode(const std::vector<uint8_t>& bytes, uint32_t& refused) {
  auto text = [&](size_t at) {
    const char* p = reinterpret_cast<const char*>(bytes.data() + at);
    return std::string(p, strnlen(p, kTextSize));
  };
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    refused = kImageCorrupt;
    return std::nullopt;
  }
  if (bytes.size() < kHeaderSize || bytes.size() - kHeaderSize < get32(bytes.data() + 72)) {
    refused = kImageTruncated;
    return std::nullopt;
  }
  const uint32_t length = get32(bytes.data() + 72);
  if (bytes.size() - kHeaderSize != length ||
      fnv1a(bytes.data() + kHeaderSize, length, fnv1a(bytes.data(), 76)) != get32(bytes.data() + 76)) {
    refused = kImageCorrupt;
    return std::nullopt;
  }
  return Image{text(8), text(8 + kTextSize)};
}

}  // namespace nrvsim::firmware
