#include "platform/queue/ring_guard.h"

#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace plat {
namespace {

thread_local RingGuard* t_guard = nullptr;
// The thread's robust list head (kernel ABI), looked up once per thread.
thread_local robust_list_head* t_robust = nullptr;
thread_local bool t_robustKnown = false;

struct sigaction g_previous {};

void ChainToPrevious(int signal, siginfo_t* info, void* context) {
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction) g_previous.sa_sigaction(signal, info, context);
    return;
  }
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(signal);
    return;
  }
  // Default (an ignored fault would only repeat): the faulting access runs again and the
  // process ends with SIGBUS, as it would have without this handler.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGBUS, &fallback, nullptr);
}

void OnSigbus(int signal, siginfo_t* info, void* context) {
  RingGuard* guard = t_guard;
  const auto* at = static_cast<const unsigned char*>(info->si_addr);
  if (!guard || at < guard->begin || at >= guard->end) {
    ChainToPrevious(signal, info, context);
    return;
  }
  t_guard = guard->outer;
  if (guard->robustNoted && t_robust) {
    t_robust->list.next = static_cast<robust_list*>(guard->robustNext);
    t_robust->list_op_pending = nullptr;
  }
  siglongjmp(guard->jump, 1);
}

void InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnSigbus;
    // Not deferred: the jump out of the handler restores no signal mask, so SIGBUS must
    // not be blocked while it runs.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous);
  });
}

}  // namespace

void ArmRingGuard(RingGuard* guard, const void* begin, std::size_t size) {
  static const bool installed = (InstallHandler(), true);
  (void)installed;
  guard->begin = static_cast<const unsigned char*>(begin);
  guard->end = guard->begin + size;
  guard->outer = t_guard;
  guard->robustNoted = false;
  t_guard = guard;
}

void DisarmRingGuard(RingGuard* guard) {
  if (t_guard == guard) t_guard = guard->outer;
}

void NoteRobustList() {
  RingGuard* guard = t_guard;
  if (!guard) return;
  if (!t_robustKnown) {
    t_robustKnown = true;
    robust_list_head* head = nullptr;
    std::size_t length = 0;
    if (syscall(SYS_get_robust_list, 0, &head, &length) == 0 && length == sizeof *head)
      t_robust = head;
  }
  if (!t_robust) return;
  guard->robustNext = t_robust->list.next;
  guard->robustNoted = true;
}

}  // namespace plat
