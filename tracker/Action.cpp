/*
 * Builds a named action stamped with the time of its construction.
 */
#include "tracker/Action.h"

#include "tracker/KitUtil.h"

namespace qf::tracker {

Action::Action(std::string name) : timestamp(getCurrentTimeMs()), action(std::move(name)) {}

}  // namespace qf::tracker
