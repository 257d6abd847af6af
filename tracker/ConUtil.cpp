#include "tracker/ConUtil.h"

namespace qf::tracker {

ConUtil& ConUtil::sharedConUtil() {
  // Never destroyed: the upload queues may read it while the process exits.
  static auto* shared = new ConUtil();
  return *shared;
}

}  // namespace qf::tracker
