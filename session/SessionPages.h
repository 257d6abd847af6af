#pragma once

namespace qf::session {

// Registers the session's pages and views under their class names in the
// class registry, and their layouts. It runs at program load when the
// launcher links this target whole; running it again is harmless.
void registerSessionPages();

}  // namespace qf::session
