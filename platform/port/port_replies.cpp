/*
 * Keeps one connection's replies in a ring, addressed by distance from the head. Reserve opens a
 * place that Fill completes later, PushReady adds a finished reply, and ReadyFront with Pop drains
 * the front up to the first unfilled place. Both kinds of entry use up a sequence number, so
 * subtracting the head's number from a sequence gives its place.
 */
#include "platform/port/port_replies.h"

namespace plat::port {

std::uint32_t ReplyQueue::Reserve(std::uint16_t type, std::uint32_t nowTicks) {
  Reply& r = At(count_);
  r.type = type;
  r.status = 0;
  r.ready = false;
  r.reservedAt = nowTicks;
  r.text.clear();
  ++waiting_;
  return headSequence_ + static_cast<std::uint32_t>(count_++);
}

void ReplyQueue::PushReady(std::uint16_t type, std::int32_t status, std::string_view text) {
  Reply& r = At(count_++);
  r.type = type;
  r.status = status;
  r.ready = true;
  r.text.assign(text);
}

bool ReplyQueue::Fill(std::uint32_t sequence, std::int32_t status, std::string_view text) {
  // With head 10 and three entries, 12 gives index 2; 9, already popped, wraps to 4294967295 and
  // fails the bound below.
  const std::uint32_t index = sequence - headSequence_;  // wraps like both numbers
  if (index >= count_) return false;
  Reply& r = At(index);
  if (r.ready) return false;
  r.status = status;
  r.text.assign(text);
  r.ready = true;
  --waiting_;
  return true;
}

const ReplyQueue::Reply* ReplyQueue::ReadyFront() const {
  return count_ > 0 && At(0).ready ? &At(0) : nullptr;
}

void ReplyQueue::Pop() {
  if (count_ == 0) return;
  // Removing an unfilled place must lower the count too, or OldestWaiting would search for a place
  // that is gone.
  if (!At(0).ready) --waiting_;
  head_ = (head_ + 1) % kCapacity;
  --count_;
  ++headSequence_;
}

bool ReplyQueue::OldestWaiting(std::uint32_t* sequence, std::uint32_t* reservedAt) const {
  if (waiting_ == 0) return false;
  for (std::size_t i = 0; i < count_; ++i) {
    if (!At(i).ready) {
      *sequence = headSequence_ + static_cast<std::uint32_t>(i);
      *reservedAt = At(i).reservedAt;
      return true;
    }
  }
  return false;
}

}  // namespace plat::port
