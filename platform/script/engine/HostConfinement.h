#pragma once

#include <string>

// A sanitizer's runtime reserves far more address space than it uses, and
// checks some things with system calls of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QF_HOST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QF_HOST_SANITIZED 1
#endif
#endif

namespace qf::platform::script {

// What a script host may still do once page data reaches it: read and
// write its socket and no other descriptor, look at a descriptor it holds
// (fstat), take and give back memory it may not
// execute, read the clock, signal itself and exit. Every other system call
// fails, and those that would start, trace or read another process end the
// host on the spot: an engine a page took over opens no file, starts no
// program, reaches no network and reads nothing of the client's. Set once,
// on every thread, before the host reads its first frame; no-new-privileges
// comes with it, so no program the host could still reach gains a privilege.
class HostConfinement {
 public:
  // False, with why, when the kernel refused the filter: the host must then
  // serve nothing.
  static bool apply(int socket, std::string* why);
};

}  // namespace qf::platform::script
