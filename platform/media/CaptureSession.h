#pragma once

#include <memory>
#include <vector>

#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CaptureStillImageOutput.h"

namespace qf::platform::media {

// The capture pipeline: one camera input feeding the outputs. Changes to a
// running session belong inside beginConfiguration / commitConfiguration,
// which the phone applies at once at the commit.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
 public:
  static std::shared_ptr<CaptureSession> make();

  // False for none, one already added, or a second camera input.
  bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
  // Adds it when it can be added; false otherwise.
  bool addInput(const std::shared_ptr<CaptureDeviceInput>& input);
  void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
  const std::vector<std::shared_ptr<CaptureDeviceInput>>& inputs() const { return inputs_; }

  // False for none, one already in this session or in another.
  bool canAddOutput(const std::shared_ptr<CaptureStillImageOutput>& output) const;
  bool addOutput(const std::shared_ptr<CaptureStillImageOutput>& output);
  void removeOutput(const std::shared_ptr<CaptureStillImageOutput>& output);
  const std::vector<std::shared_ptr<CaptureStillImageOutput>>& outputs() const { return outputs_; }

  // Nested pairs count as one; a commit without a begin does nothing.
  void beginConfiguration();
  void commitConfiguration();
  bool isConfiguring() const { return configuring_ > 0; }
  int committedConfigurations() const { return commits_; }
  // Inputs or outputs changed while running outside a configuration.
  int unbatchedChanges() const { return unbatched_; }

  void startRunning() { running_ = true; }
  void stopRunning() { running_ = false; }
  bool isRunning() const { return running_; }

 private:
  void changed();
  std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
  std::vector<std::shared_ptr<CaptureStillImageOutput>> outputs_;
  int configuring_ = 0;
  int commits_ = 0;
  int unbatched_ = 0;
  bool running_ = false;
};

}  // namespace qf::platform::media
