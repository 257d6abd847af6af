#pragma once

namespace qf::session {

// Registers the session's pages and views under their class names in the
// class registry, and their layouts. The launcher runs it at start-up;
// running it again is harmless.
void registerSessionPages();

}  // namespace qf::session
