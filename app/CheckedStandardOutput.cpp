#include "app/CheckedStandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace qf::app {

CheckedStandardOutput::CheckedStandardOutput() : target_(std::cout.rdbuf()) { std::cout.rdbuf(this); }

CheckedStandardOutput::~CheckedStandardOutput() { std::cout.rdbuf(target_); }

std::optional<int> CheckedStandardOutput::flush() {
  std::cout.flush();
  // What went to the C library's stream by another way than std::cout.
  errno = 0;
  if (std::fflush(stdout) != 0) failed();
  const int error = error_;
  if (error != kNone) return error;
  if (std::ferror(stdout) || std::cout.bad()) return 0;
  return std::nullopt;
}

CheckedStandardOutput::int_type CheckedStandardOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const int_type put = target_->sputc(traits_type::to_char_type(c));
  if (traits_type::eq_int_type(put, traits_type::eof())) failed();
  return put;
}

std::streamsize CheckedStandardOutput::xsputn(const char* data, std::streamsize size) {
  const std::streamsize put = target_->sputn(data, size);
  if (put < size) failed();
  return put;
}

int CheckedStandardOutput::sync() {
  const int synced = target_->pubsync();
  if (synced != 0) failed();
  return synced;
}

// Called right after the failed call, whose errno is the write's.
void CheckedStandardOutput::failed() {
  int none = kNone;
  error_.compare_exchange_strong(none, errno);
}

}  // namespace qf::app
