/*
 * Orientations and the masks that accept sets of them.
 */
#pragma once

namespace qf::uikit {

// Each value is the bit position used in the masks, so the two lists must change together:
// LandscapeRight is 3 and its mask is 1 << 3 = 8. Unknown would be bit 0, which no mask holds.
enum class InterfaceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };

// Bit masks of the orientations a page accepts.
enum InterfaceOrientationMask : unsigned {
  InterfaceOrientationMaskPortrait = 1u << 1,
  InterfaceOrientationMaskPortraitUpsideDown = 1u << 2,
  InterfaceOrientationMaskLandscapeLeft = 1u << 4,
  InterfaceOrientationMaskLandscapeRight = 1u << 3,
  InterfaceOrientationMaskLandscape = (1u << 4) | (1u << 3),
  InterfaceOrientationMaskAll = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 3),
  InterfaceOrientationMaskAllButUpsideDown = (1u << 1) | (1u << 4) | (1u << 3),
};

}  // namespace qf::uikit
