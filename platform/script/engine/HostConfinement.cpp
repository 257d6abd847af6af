#include "platform/script/engine/HostConfinement.h"

#include <fcntl.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace qf::platform::script {
namespace {

constexpr int kAllowed[] = {
    SCMP_SYS(poll),          SCMP_SYS(ppoll),          SCMP_SYS(close),         SCMP_SYS(fstat),
    SCMP_SYS(lseek),         SCMP_SYS(munmap),         SCMP_SYS(mremap),        SCMP_SYS(brk),
    SCMP_SYS(madvise),       SCMP_SYS(clock_gettime),  SCMP_SYS(clock_getres),  SCMP_SYS(gettimeofday),
    SCMP_SYS(time),          SCMP_SYS(futex),          SCMP_SYS(getpid),        SCMP_SYS(gettid),
    SCMP_SYS(getppid),       SCMP_SYS(getrandom),      SCMP_SYS(sched_yield),   SCMP_SYS(rt_sigreturn),
    SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction),  SCMP_SYS(sigaltstack),   SCMP_SYS(restart_syscall),
    SCMP_SYS(exit),          SCMP_SYS(exit_group),
};

// Judged by the descriptor: the socket is the only one these may use.
constexpr int kReading[] = {SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(recvfrom), SCMP_SYS(recvmsg)};
constexpr int kWriting[] = {SCMP_SYS(write), SCMP_SYS(writev), SCMP_SYS(sendto), SCMP_SYS(sendmsg)};

#ifdef QF_HOST_SANITIZED
// The sanitizers' runtime tells readable memory by writing it to a pipe of
// its own (the undefined-behaviour checks of a class's dynamic type do; a
// refused write aborts the host), names the program in a report by its
// link, and its background thread (started before main under a
// resident-memory limit) sleeps and measures the process between looks. On
// a busy machine that thread may first run only once the filter is in, and
// the C library then registers it (rseq) or aborts the host.
constexpr int kSanitizerNeeds[] = {SCMP_SYS(pipe),     SCMP_SYS(pipe2),           SCMP_SYS(readlink),
                                   SCMP_SYS(readlinkat), SCMP_SYS(nanosleep),     SCMP_SYS(clock_nanosleep),
                                   SCMP_SYS(getrusage), SCMP_SYS(rseq)};
#endif

// Calls no honest host makes: whatever asks for them has taken the engine over.
constexpr int kEnding[] = {
    SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev),
};

}  // namespace

bool HostConfinement::apply(int socket, std::string* why) {
  auto fail = [&](const char* step, int error) {
    if (why) *why = std::string(step) + ": " + std::strerror(error < 0 ? -error : error);
    return false;
  };
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return fail("no-new-privileges", errno);
  scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (!filter) return fail("filter", ENOMEM);
  // Every thread the process has gets the filter, or none does (the load
  // then fails): a sanitizer's thread started before main is no way out.
  int added = ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1);
  for (const int call : kAllowed)
    if (added == 0) added = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
#ifdef QF_HOST_SANITIZED
  for (const int call : kSanitizerNeeds)
    if (added == 0) added = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
  // Its pipe takes the lowest free descriptors, 0 and 1, which the host
  // closed and can reopen only as such a pipe: its writes go there.
  for (const int call : kWriting)
    if (added == 0) added = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A0(SCMP_CMP_LE, 1));
#endif
  const auto descriptor = static_cast<scmp_datum_t>(socket);
  for (const int call : kReading)
    if (added == 0) added = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A0(SCMP_CMP_EQ, descriptor));
  for (const int call : kWriting)
    if (added == 0) added = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A0(SCMP_CMP_EQ, descriptor));
  // The C library's fstat asks by descriptor with an empty path; a lookup of
  // a path (stat, lstat, access, statx) is refused.
  if (added == 0)
    added = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
                               SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
  for (const int call : kEnding)
    if (added == 0) added = ::seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, call, 0);
  // Memory, but none that runs: the engine compiles nothing to machine code.
  for (const int call : {SCMP_SYS(mmap), SCMP_SYS(mprotect)})
    if (added == 0) added = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
  // Signals to itself only (abort raises one).
  const auto self = static_cast<scmp_datum_t>(::getpid());
  if (added == 0) added = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, self));
  if (added == 0) added = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_EQ, self));
  const int loaded = added == 0 ? ::seccomp_load(filter) : added;
  ::seccomp_release(filter);
  // A thread that could not take the filter: the library names it by a
  // positive answer where the kernel has no error for it.
  if (loaded > 0) return fail("filter", EBUSY);
  if (loaded != 0) return fail("filter", loaded);
  return true;
}

}  // namespace qf::platform::script
