/*
 * Reads and writes three page flags for any controller. A base page is recognised by a dynamic
 * cast and answers from its own members; other controllers go through one process-wide table
 * guarded by a mutex. Both routes sit behind the same functions, so callers need not know the
 * page's kind.
 */
#include "shell/pages/UIViewControllerZQRParam.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/ViewController.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::shell {

namespace {

struct Flags {
  bool privateMark = false;
  bool navHiden = false;
  bool statusLight = false;
};

// Flags of controllers that are no base page, kept as long as the controller
// lives. Keyed by ownership, so a new controller at a freed address starts clean.
struct FlagTable {
  std::mutex mutex;
  // owner_less compares the ownership behind the weak pointers, not the address, so a key keeps
  // its place in the order after its controller has expired.
  std::map<std::weak_ptr<const uikit::Responder>, Flags, std::owner_less<std::weak_ptr<const uikit::Responder>>> flags;

  // Does not insert on a miss. A controller with no shared owner gives an empty key, which write
  // does not store, so it reads as all false.
  Flags read(const uikit::ViewController& page) {
    auto key = page.weak_from_this();
    std::lock_guard lock(mutex);
    auto it = flags.find(key);
    return it == flags.end() ? Flags{} : it->second;
  }
  template <typename Change>
  void write(uikit::ViewController& page, Change change) {
    auto key = page.weak_from_this();
    // A controller not owned by a shared pointer has no lasting identity to
    // keep flags under.
    if (key.expired()) return;
    std::lock_guard lock(mutex);
    // Each write first drops the entries of dead controllers, which keeps the table from growing
    // without end. The change then runs under the lock, so it must not call the flag functions for
    // a plain controller.
    for (auto it = flags.begin(); it != flags.end();) it = it->first.expired() ? flags.erase(it) : std::next(it);
    change(flags[key]);
  }
};

FlagTable& table() {
  static FlagTable t;
  return t;
}

const ZQRBaseViewController* basePage(const uikit::ViewController& page) {
  return dynamic_cast<const ZQRBaseViewController*>(&page);
}
ZQRBaseViewController* basePage(uikit::ViewController& page) { return dynamic_cast<ZQRBaseViewController*>(&page); }

}  // namespace

bool privateMark(const uikit::ViewController& page) {
  if (auto base = basePage(page)) return base->privateMark();
  return table().read(page).privateMark;
}

void setPrivateMark(uikit::ViewController& page, bool mark) {
  if (auto base = basePage(page)) return base->setPrivateMark(mark);
  table().write(page, [mark](Flags& f) { f.privateMark = mark; });
}

bool navHiden(const uikit::ViewController& page) {
  if (auto base = basePage(page)) return base->navHiden();
  return table().read(page).navHiden;
}

void setNavHiden(uikit::ViewController& page, bool hidden) {
  if (auto base = basePage(page)) return base->setNavHiden(hidden);
  table().write(page, [hidden](Flags& f) { f.navHiden = hidden; });
}

bool statusLight(const uikit::ViewController& page) {
  if (auto base = basePage(page)) return base->statusLight();
  return table().read(page).statusLight;
}

void setStatusLight(uikit::ViewController& page, bool light) {
  if (auto base = basePage(page)) return base->setStatusLight(light);
  table().write(page, [light](Flags& f) { f.statusLight = light; });
}

}  // namespace qf::shell
