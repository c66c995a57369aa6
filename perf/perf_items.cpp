#include "perf/perf_items.h"

namespace {
constexpr std::uint32_t kUnregistered = 0xFFFFFFFF;
constexpr std::uint32_t kInterval = 0;
constexpr std::uint32_t kCount = 1;
}  // namespace

const PerfItemRow kPerfItems[kPerfItemCount] = {
    {kUnregistered, kInterval, u"MDDTransferToProxy", 0x170142},
    {kUnregistered, kInterval, u"MDDTransferFromPDD", 0x170002},
    {kUnregistered, kCount, u"MQUserInputQueueLength", 0x4},
    {kUnregistered, kCount, u"MQPanCollapse", 0x4},
    {kUnregistered, kCount, u"MsgQue: WM_GESTUREMESSAGE Count", 0x2},
    {kUnregistered, kInterval, u"SendTouchInput Time", 0x170002},
    {kUnregistered, kInterval, u"RecognizeDuration", 0x170002},
    {kUnregistered, kCount, u"TapStylusDown", 0x4},
    {kUnregistered, kInterval, u"GestureDuration", 0x170002},
    {kUnregistered, kCount, u"DefGestureProc: Scroll Msg Cnt", 0x2},
    {kUnregistered, kInterval, u"Gesture Engine: Processing", 0x170002},
    {kUnregistered, kInterval, u"VLV: Scroll End", 0x170342},
};
