// Little-endian integers in byte buffers: the order of every wire and file form the
// programs exchange. Load and Store work on bytes already in place; Append grows a
// payload that is being built.
#pragma once
#include <cstdint>
#include <vector>

namespace plat {

inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
inline std::uint64_t LoadU64(const std::uint8_t* p) {
  return std::uint64_t{LoadU32(p)} | (std::uint64_t{LoadU32(p + 4)} << 32);
}

inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void StoreU64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void AppendU8(std::vector<std::uint8_t>* out, std::uint8_t v) {
  out->push_back(v);
}
inline void AppendU16(std::vector<std::uint8_t>* out, std::uint16_t v) {
  const std::size_t at = out->size();
  out->resize(at + 2);
  StoreU16(out->data() + at, v);
}
inline void AppendU32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  const std::size_t at = out->size();
  out->resize(at + 4);
  StoreU32(out->data() + at, v);
}
inline void AppendU64(std::vector<std::uint8_t>* out, std::uint64_t v) {
  const std::size_t at = out->size();
  out->resize(at + 8);
  StoreU64(out->data() + at, v);
}

}  // namespace plat
