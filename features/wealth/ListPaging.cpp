/*
 * Issues page tickets and checks them on reply: after an applied refresh of page 1 the next
 * load-more asks for 2.
 */
#include "features/wealth/ListPaging.h"

namespace qf::wealth {

std::optional<ListPaging::Ticket> ListPaging::begin(bool refresh) {
  if (refresh) {
    ++generation_;
    refreshing_ = true;
    return Ticket{generation_, true, 1};
  }
  if (refreshing_) return std::nullopt;
  return Ticket{generation_, false, currentPage_};
}

bool ListPaging::accept(const Ticket& ticket, bool success) {
  if (ticket.generation != generation_) return false;
  // Cleared before the success check, so a failed refresh does not block later load-mores.
  if (ticket.refresh) refreshing_ = false;
  if (!success) return false;
  currentPage_ = ticket.pageNo + 1;
  return true;
}

}  // namespace qf::wealth
