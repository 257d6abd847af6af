#pragma once

#include <atomic>
#include <optional>
#include <streambuf>

namespace qf::app {

// Stands between std::cout and its buffer for the launcher's whole run and
// keeps the error of the first write of standard output that failed (a full
// disk, a closed pipe): the C library flags a failed write but forgets why,
// and the stream that met it goes on quietly, so a command whose output was
// lost would otherwise end as if it had been read. Writes go through at
// once, as the stream's own buffer takes them; any thread may write.
class CheckedStandardOutput : public std::streambuf {
 public:
  CheckedStandardOutput();
  // Puts the stream's own buffer back.
  ~CheckedStandardOutput() override;
  CheckedStandardOutput(const CheckedStandardOutput&) = delete;
  CheckedStandardOutput& operator=(const CheckedStandardOutput&) = delete;

  // Flushes standard output. None when everything written reached it; else
  // the error of the first write that failed, earlier in the run or now (0
  // when the C library gave no reason).
  std::optional<int> flush();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  static constexpr int kNone = -1;
  void failed();

  std::streambuf* target_;
  std::atomic<int> error_{kNone};
};

}  // namespace qf::app
