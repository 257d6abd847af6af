#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"
#include <memory>

#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "shell/routing/PageInputs.h"

namespace qf::wealth {

// The fixed-term product's detail page. It keeps what its callers set and sends no request yet; made by name
// through the class registry.
class ZQRFixedFinacialDetailViewController : public shell::ZQRBaseViewController, public shell::ZQRProjectDetailInput {
 public:
  std::string className() const override { return "ZQRFixedFinacialDetailViewController"; }
  void viewDidLoad() override;
  void setProjectDetailMoel(std::shared_ptr<ZQRProjectDetailModel> model) override { model_ = std::move(model); }
  std::shared_ptr<ZQRProjectDetailModel> projectDetailMoel() const override { return model_; }

 private:
  std::shared_ptr<ZQRProjectDetailModel> model_;
};

}  // namespace qf::wealth
