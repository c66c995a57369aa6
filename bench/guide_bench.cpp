// Guided validation offline: the default plan's whole session (a synthetic one, as the
// tests make it: 24 s, 49 contacts, 1837 reports) followed and validated, against the
// driver checks over the same events in the same run (the target: within 2x of them;
// the live form, which validates again after every lift, within 20x).
#include <benchmark/benchmark.h>

#include "tools/touch/checks/driver_checks.h"
#include "tools/touch/guide/guide_run.h"
#include "tools/touch/guide/live_guide.h"
#include "tools/touch/guided_session_support.h"

namespace {

const guided::Session& DefaultSession() {
  static const guided::Session session = [] {
    touchtool::Plan plan;
    std::string error;
    touchtool::ParsePlan(touchtool::DefaultPlanText(), "default.plan", &plan, &error);
    guided::Distortion d;
    d.jitterRmsMm = 0.3;
    return guided::Perform(plan, d);
  }();
  return session;
}

void BM_DriverChecksOfTheSession(benchmark::State& state) {
  const guided::Session& s = DefaultSession();
  for (auto _ : state) {
    touchtool::DriverChecks checks;
    checks.OnDevice(s.device);
    for (const touchtool::InputEvent& e : s.events) checks.OnEvent(e);
    checks.OnEnd();
    benchmark::DoNotOptimize(checks.report().checks.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.events.size()));
}
BENCHMARK(BM_DriverChecksOfTheSession)->Unit(benchmark::kMillisecond);

void BM_GuideValidationOfTheSession(benchmark::State& state) {
  const guided::Session& s = DefaultSession();
  touchtool::Plan plan;
  std::string error;
  touchtool::ParsePlan(touchtool::DefaultPlanText(), "default.plan", &plan, &error);
  std::size_t samples = 0;
  for (auto _ : state) {
    touchtool::SessionTouches touches;
    touches.OnDevice(s.device);
    for (const touchtool::InputEvent& e : s.events) touches.OnEvent(e);
    touches.OnEnd();
    touchtool::DeviceSpace space;
    space.Set(s.device, touches.xAxis(), touches.yAxis(), {}, &error);
    const touchtool::GuideRun run = touchtool::ValidatePlan(plan, touches, space, {});
    benchmark::DoNotOptimize(run.calibration.matrix[0]);
    samples = 0;
    for (const touchtool::TouchContact& c : touches.contacts()) samples += c.samples.size();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.events.size()));
  // What the session's touches take in memory.
  state.counters["touch_kB"] = static_cast<double>(samples * sizeof(touchtool::TouchSample)) / 1024;
}
BENCHMARK(BM_GuideValidationOfTheSession)->Unit(benchmark::kMillisecond);

// The same with the steps ended as the session goes on (the plan validated again after
// every lift until every step has ended), as the guide command runs it.
void BM_LiveGuideOfTheSession(benchmark::State& state) {
  const guided::Session& s = DefaultSession();
  touchtool::Plan plan;
  std::string error;
  touchtool::ParsePlan(touchtool::DefaultPlanText(), "default.plan", &plan, &error);
  std::size_t ended = 0;
  for (auto _ : state) {
    touchtool::SessionTouches touches;
    touchtool::LiveGuide live(plan, touches, {}, {}, nullptr, nullptr);
    touches.OnDevice(s.device);
    live.OnDevice(s.device);
    for (const touchtool::InputEvent& e : s.events) {
      touches.OnEvent(e);
      live.OnEvent(e);
    }
    touches.OnEnd();
    ended = live.ended();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.events.size()));
  state.counters["steps_ended_live"] = static_cast<double>(ended);
}
BENCHMARK(BM_LiveGuideOfTheSession)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
