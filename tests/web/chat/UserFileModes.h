#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace qf::web::chat {

// The calling thread meets file modes as a user's client does: a root test
// gives up overriding them (a read-only file then opens read-only, a folder
// without write permission takes no rename) and taking over others' files,
// and gets both back when this ends. Capabilities are a thread's own, so
// the rest of the process keeps them. Changes nothing where the test does
// not run as root.
class UserFileModes {
 public:
  UserFileModes() {
    if (::syscall(SYS_capget, &header_, data_) != 0) return;
    saved_[0] = data_[0].effective;
    saved_[1] = data_[1].effective;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      data_[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    lowered_ = ::syscall(SYS_capset, &header_, data_) == 0;
  }
  ~UserFileModes() {
    if (!lowered_) return;
    data_[0].effective = saved_[0];
    data_[1].effective = saved_[1];
    ::syscall(SYS_capset, &header_, data_);
  }
  UserFileModes(const UserFileModes&) = delete;
  UserFileModes& operator=(const UserFileModes&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data_[2]{};
  unsigned saved_[2]{};
  bool lowered_ = false;
};

}  // namespace qf::web::chat
