// The gesture record as it travels between processes (orvalis-ctl to the message port):
// its 48 bytes, little-endian, in the layout of GestureRecord.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gesture/gesture.h"

namespace plat {

constexpr std::size_t kGestureRecordBytes = 48;

void EncodeGestureRecord(const GestureRecord& record, std::uint8_t out[kGestureRecordBytes]);
// False (record untouched) unless `size` is exactly kGestureRecordBytes.
bool DecodeGestureRecord(const std::uint8_t* data, std::size_t size, GestureRecord* record);

}  // namespace plat
