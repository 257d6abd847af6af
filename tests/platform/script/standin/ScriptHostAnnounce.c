/* What a program a confined script host managed to start does: answers the
 * run it was started in (its number the first argument) on the host's
 * socket as done, so the test can tell a start that succeeded from a host
 * that was ended. Freestanding, no C library and no sanitizer: it needs no
 * call but the write it makes, so a filter that let the start through does
 * not stop it before it is seen. */
#include <stddef.h>
#include <sys/syscall.h>

static long call3(long number, long a, long b, long c) {
#if defined(__x86_64__)
  long result;
  __asm__ volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
  return result;
#elif defined(__aarch64__)
  register long x8 __asm__("x8") = number;
  register long x0 __asm__("x0") = a;
  register long x1 __asm__("x1") = b;
  register long x2 __asm__("x2") = c;
  __asm__ volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2) : "memory");
  return x0;
#else
#error "no system call for this machine"
#endif
}

#if defined(__x86_64__)
__asm__(".globl _start\n_start:\n mov %rsp, %rdi\n and $-16, %rsp\n call announce\n hlt\n");
#elif defined(__aarch64__)
__asm__(".globl _start\n_start:\n mov x0, sp\n bl announce\n");
#endif

static size_t put(char* to, size_t at, const char* text) {
  while (*text) to[at++] = *text++;
  return at;
}

__attribute__((used, noreturn)) void announce(long* stack) {
  char** argv = (char**)(stack + 1);
  const char* id = stack[0] > 1 ? argv[1] : "0";
  for (const char* digit = id; *digit; ++digit)
    if (*digit < '0' || *digit > '9' || digit - id > 18) id = "0";
  char frame[256];
  size_t at = put(frame, 4, "{\"op\":\"result\",\"id\":");
  at = put(frame, at, id);
  at = put(frame, at, ",\"status\":\"ok\",\"text\":\"done: a program started\",\"error\":\"\",\"heapMicros\":0}");
  const size_t body = at - 4;
  frame[0] = 0;
  frame[1] = 0;
  frame[2] = (char)(body >> 8);
  frame[3] = (char)body;
  call3(SYS_write, 3, (long)frame, (long)at);
  for (;;) call3(SYS_exit_group, 0, 0, 0);
}
