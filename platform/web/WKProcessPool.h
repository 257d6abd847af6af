#pragma once

namespace qf::uikit {

// The content processes modern views share. Every view of the stand-in
// already shares the one cookie jar, so a pool only tells views apart for
// callers that keep one for the whole run.
class WKProcessPool {};

}  // namespace qf::uikit
