/*
 * Ties a capture session to the layer tree: the session is handed over at construction and can be
 * read back but not exchanged, while the gravity stays open to change.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/media/CaptureSession.h"
#include "platform/ui/Layer.h"

namespace qf::platform::media {

// The live picture of a session; it shows what the camera sees while the
// session runs.
class CaptureVideoPreviewLayer : public uikit::Layer {
 public:
  static constexpr const char* kVideoGravityResize = "Resize";
  static constexpr const char* kVideoGravityResizeAspect = "ResizeAspect";
  static constexpr const char* kVideoGravityResizeAspectFill = "ResizeAspectFill";

  static std::shared_ptr<CaptureVideoPreviewLayer> make(std::shared_ptr<CaptureSession> session);
  std::string className() const override { return "CaptureVideoPreviewLayer"; }

  std::shared_ptr<CaptureSession> session() const { return session_; }
  // A plain string, so an assignment is not checked against the three names above.
  std::string videoGravity = kVideoGravityResizeAspect;

  explicit CaptureVideoPreviewLayer(std::shared_ptr<CaptureSession> session) : session_(std::move(session)) {}

 private:
  // A shared reference: the session lives at least as long as the layer.
  std::shared_ptr<CaptureSession> session_;
};

}  // namespace qf::platform::media
