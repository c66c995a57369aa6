// Placeholder until the reader thread lands.
#include "touch/packet_queue.h"

PacketQueueRecord PacketQueue{};
std::atomic<std::uint32_t> LiftSeenFlag{0};

TouchPacket* PopFrontPacket() { return nullptr; }
void DiscardPackets() {}
std::uint32_t TouchReader(void*) { return 0; }
