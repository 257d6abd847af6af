/*
 * Builds a settings page, compiled only with the developer tools, for switching the server
 * environment and editing server and payment values. Segments and save buttons write to the shared
 * constant and payment objects, and reloadTxts() then reads the fields back from there, so the
 * page shows what is in effect and not merely what was typed. The page opens scrolled past these
 * controls; a button further down reveals them. Control tags link each tap to its setting, so
 * tags, labels and value lists must keep the same order.
 */
#include "shell/startup/ZQRAdsChoseVc.h"

#ifdef QORFINITY_DEVELOPER_TOOLS

#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "network/Functions.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/services/ZQRConstant.h"
#include "shell/services/ZQRStatistic.h"
#include "shell/startup/ZQRAppAssistNetworkClient.h"

namespace qf::shell {
namespace {

// Registration happens during static initialisation, which lets other code create the page by name
// without including its header.
[[maybe_unused]] const bool registeredZQRAdsChoseVc =
    platform::ClassRegistry::shared().registerType<ZQRAdsChoseVc, uikit::ViewController>("ZQRAdsChoseVc",
                                                                                         "ZQRMineScrollVc");

const uikit::Color kText = uikit::Color::rgb(51, 51, 51);
const uikit::Color kSeparator = uikit::Color::rgb(189, 189, 189);

std::shared_ptr<uikit::View> separator(double y) {
  auto line = std::make_shared<uikit::View>(uikit::Rect{0, y, uikit::Screen::width(), 0.5});
  line->backgroundColor = kSeparator;
  return line;
}

}  // namespace

// Gives the segment to preselect. The switches put "on" in segment 0 and "off" in segment 1, so
// true becomes 0; segClick() does the reverse. The environment is stored as the segment index
// itself.
int ZQRAdsChoseVc::selectedIndexWithI(int i) {
  auto constant = ZQRConstant::share();
  switch (i) {
    case 0: return constant->config();
    case 2: return constant->bool_auth_ssl_certificate() ? 0 : 1;
    case 3: return constant->bool_safe() ? 0 : 1;
    case 4: return constant->bool_wkwebview() ? 0 : 1;
    default: return 0;
  }
}

void ZQRAdsChoseVc::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  configNavTitle("域名配置");
  auto self = std::static_pointer_cast<ZQRAdsChoseVc>(sharedController());
  const double width = uikit::Screen::width();

  const std::vector<std::vector<std::string>> segmentTitles = {{"测试1", "测试2", "预生产", "生产"},
                                                               {"SSL认证", "非SSL认证"},
                                                               {"调用安全控件", "取消安全控件"},
                                                               {"WKWebView", "UIWebView"}};
  const int64_t segmentTags[] = {kEnvironment, kPinning, kSecureKeyboard, kWebView};
  // Titles, tags and selectors are parallel lists, one entry per segment. The selectors are the
  // cases of selectedIndexWithI(), which has none for 1.
  const int selectors[] = {0, 2, 3, 4};
  double y = 40;
  for (size_t i = 0; i < segments_.size(); ++i) {
    auto seg = std::make_shared<uikit::SegmentedControl>(segmentTitles[i], uikit::Rect{(width - 260) / 2, y, 260, 40});
    seg->tag = segmentTags[i];
    // The stored choice is selected before the handler is attached, so building the page cannot
    // trigger segClick().
    seg->setSelectedSegmentIndex(selectedIndexWithI(selectors[i]));
    seg->addTarget<ZQRAdsChoseVc>(self, [](ZQRAdsChoseVc& page, uikit::Control& c) {
      page.segClick(static_cast<uikit::SegmentedControl&>(c));
    }, uikit::ValueChanged);
    scroll->addSubview(seg);
    segments_[i] = seg;
    y += 40 + 25;
  }
  // Replaces the 25-point gap after the last segment with 45. With four segments the first row
  // starts at 40 + 4 × 65 + 20 = 320.
  y += 45 - 25;

  const char* labels[] = {"API", "H5", "SSL", "支付域", "商户Id", "业务Id"};
  for (size_t i = 0; i < fields_.size(); ++i) {
    auto label = std::make_shared<uikit::Label>(uikit::Rect{10, y, 50, 30});
    label->setText(labels[i]);
    label->font = uikit::Font::system(14);
    label->textColor = kText;
    label->textAlignment = uikit::TextAlignment::Right;
    scroll->addSubview(label);
    auto field = std::make_shared<uikit::TextField>(uikit::Rect{70, y, width - 140, 30});
    // The field and its save button carry the same row offset from their first tags, and
    // cacheClick() recovers the row from the button's tag.
    field->tag = kFirstField + static_cast<int64_t>(i);
    field->font = uikit::Font::system(14);
    field->textColor = kText;
    field->backgroundColor = uikit::Color::white();
    scroll->addSubview(field);
    fields_[i] = field;
    // On a 375-point screen the field spans 70 to 305 and the button 310 to 360.
    auto save = std::make_shared<uikit::Button>(uikit::Rect{75 + width - 140, y, 50, 30}, uikit::Button::Type::System);
    save->tag = kFirstSave + static_cast<int64_t>(i);
    save->setTitle("保存");
    save->setTitleColor(uikit::Color::rgb(37, 145, 255));
    // The handler captures the tag by value and not the button, which would otherwise hold a
    // reference to itself.
    const int64_t tag = save->tag;
    save->addTarget<ZQRAdsChoseVc>(self, [tag](ZQRAdsChoseVc& page, uikit::Control&) { page.cacheClick(tag); },
                                   uikit::TouchUpInside);
    scroll->addSubview(save);
    // Rows 2 and 5 end a group. After row 2 the step is 80 instead of 50, to fit the line and the
    // payment heading centred on it: with that row at 420, the line is at 475, the heading spans
    // 460 to 490 and the next row starts at 500.
    if (i == 2 || i == 5) {
      scroll->addSubview(separator(y + 30 + 25));
      if (i == 2) {
        auto title = std::make_shared<uikit::Label>(uikit::Rect{width - 20 - 70, y + 30 + 25 - 15, 70, 30});
        title->setText("支付域名配置");
        title->font = uikit::Font::system(11);
        title->textColor = kSeparator;
        title->backgroundColor = uikit::Color::rgb(243, 244, 248);
        scroll->addSubview(title);
        y += 80;
        continue;
      }
    }
    y += 50;
  }

  // Inside this method the lambda hides the member of the same name, which only looks up an
  // existing button by tag.
  auto bigButton = [&](int64_t tag, const std::string& title, uikit::Color background, double top) {
    auto button = std::make_shared<uikit::Button>(uikit::Rect{50, top, width - 100, 40}, uikit::Button::Type::System);
    button->tag = tag;
    button->setTitle(title);
    button->setTitleColor(uikit::Color::white());
    button->backgroundColor = background;
    button->addTarget<ZQRAdsChoseVc>(self, [tag](ZQRAdsChoseVc& page, uikit::Control&) { page.btnClick(tag); },
                                     uikit::TouchUpInside);
    scroll->addSubview(button);
    return button;
  };
  buttons_[0] = bigButton(kReset, "恢复默认", uikit::Color::rgb(37, 145, 255), y);
  y += 40;
  // Everything down to here, the reset button included, starts out hidden. With four segments and
  // six rows y is 690, so the inset becomes -690 and the offset 690: the view opens below the
  // settings and cannot rest above that point until kReveal clears the inset.
  markTop = -y;
  scroll->contentInset.top = markTop;
  scroll->setContentOffset({0, -markTop});
  y += 30;
  buttons_[1] = bigButton(kReveal, "域名配置", uikit::Color::rgb(255, 168, 1), y);
  y += 60;
  buttons_[2] = bigButton(kDebugPage, "调试html5", uikit::Color::rgb(37, 145, 255), y);
  y += 60;
  buttons_[3] = bigButton(kStartId, "StartId:" + ZQRStatistic::start_id(), uikit::Color::rgb(17, 123, 206), y);
  buttons_[3]->titleLabel()->numberOfLines = 2;
  buttons_[3]->titleLabel()->font = uikit::Font::system(11);
  y += 40;
  off = y + 350;
  handleContentSize();
  // The block holds the page weakly, because the page's own tap handling would otherwise keep it
  // alive.
  configTapWithBlock([weak = std::weak_ptr<ZQRAdsChoseVc>(self)] {
    if (auto page = weak.lock()) page->resign();
  });
  reloadTxts();
}

std::shared_ptr<uikit::Button> ZQRAdsChoseVc::bigButton(int64_t tag) const {
  for (const auto& b : buttons_) {
    if (b && b->tag == tag) return b;
  }
  return nullptr;
}

void ZQRAdsChoseVc::segClick(uikit::SegmentedControl& control) {
  auto constant = ZQRConstant::share();
  const int index = control.selectedSegmentIndex();
  // For the switches, segment 0 means on and segment 1 means off. The environment uses the index
  // directly.
  const bool on = index != 1;
  switch (control.tag) {
    case kEnvironment: constant->setConfig(index); break;
    case kPinning: constant->setBool_auth_ssl_certificate(on); break;
    case kSecureKeyboard: constant->setBool_safe(on); break;
    case kWebView: constant->setBool_wkwebview(on); break;
    default: break;
  }
  reloadTxts();
}

void ZQRAdsChoseVc::reloadTxts() {
  auto constant = ZQRConstant::share();
  auto params = buy::ZQRPayBasicParamsHandle::shareBasicParams().basicParamsModel();
  // The three payment fields are filled together, and only if a server URL is set; otherwise they
  // are all blank. The values follow the order of the field labels.
  const bool hasPay = params && !params->serverURL().empty();
  const std::string values[] = {constant->rest_server_URL(),
                                constant->h5_server_URL(),
                                constant->bool_auth_ssl_certificate() ? "1" : "0",
                                hasPay ? params->serverURL() : "",
                                hasPay ? params->partnerId() : "",
                                hasPay ? params->appId() : ""};
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i]) fields_[i]->setText(values[i]);
  }
}

void ZQRAdsChoseVc::cacheClick(int64_t tag) {
  const int64_t index = tag - kFirstSave;
  // Rejects tags outside the save buttons' range before they are used as an index.
  if (index < 0 || index >= static_cast<int64_t>(fields_.size())) return;
  auto field = fields_[static_cast<size_t>(index)];
  field->resignFirstResponder();
  const std::string text = field->text();
  auto& handle = buy::ZQRPayBasicParamsHandle::shareBasicParams();
  auto params = handle.basicParamsModel();
  // The payment rows write into this model, so an empty one is created and shared if none exists
  // yet.
  if (!params) {
    params = std::make_shared<buy::ZQRBasicParamsModel>();
    handle.setBasicParamsModel(params);
  }
  switch (index) {
    // The two flags select the target: both false for the API address, the first for the SSL
    // switch, the second for the H5 address.
    case 0: ZQRConstant::share()->cacheTxt(text, false, false); break;
    case 1: ZQRConstant::share()->cacheTxt(text, false, true); break;
    case 2: ZQRConstant::share()->cacheTxt(text, true, false); break;
    case 3: params->cacheUrl(text); break;
    case 4: params->cachePartnerId(text); break;
    case 5: params->cacheAppId(text); break;
    default: break;
  }
  reloadTxts();
}

void ZQRAdsChoseVc::btnClick(int64_t tag) {
  switch (tag) {
    // Clears the stored overrides, reloads the constants and requests fresh payment parameters.
    // popBlock runs at once, without waiting for the reply.
    case kReset: {
      auto constant = ZQRConstant::share();
      constant->clear();
      constant->load();
      buy::ZQRBasicParamsModel::removeStrs();
      std::weak_ptr<ZQRAdsChoseVc> weak = std::static_pointer_cast<ZQRAdsChoseVc>(sharedController());
      // New parameters are installed even if the page has gone. If it is still there, it is popped
      // whether or not the request succeeded.
      ZQRAppAssistNetworkClient::fetchPayBasicParams([weak](bool success, std::shared_ptr<model::ZQRNetworkModel> o) {
        auto model = std::dynamic_pointer_cast<buy::ZQRBasicParamsModel>(o);
        if (success && model) buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(model);
        auto page = weak.lock();
        if (!page) return;
        if (auto nav = page->navigationController()) nav->pop(true);
      });
      if (popBlock) popBlock();
      break;
    }
    case kReveal: {
      // The copy keeps the scroll view alive for the animation. Setting inset and offset to zero
      // undoes the hiding set up in viewDidLoad().
      auto scrollView = scroll;
      uikit::ViewAnimation::animate(0.25, [scrollView] {
        scrollView->contentInset.top = 0;
        scrollView->setContentOffset({0, 0});
      });
      break;
    }
    case kDebugPage:
      if (auto nav = navigationController()) {
        // If no class is registered under this name, the tap does nothing.
        if (auto page = platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRTestHTMLVC")) {
          nav->push(page, true);
        }
      }
      break;
    case kStartId: {
      auto button = bigButton(kStartId);
      const std::string title = button ? button->currentTitle() : "";
      // The first 8 characters are the "StartId:" prefix, so "StartId:abc" copies "abc"; a title
      // with nothing after the prefix copies an empty text.
      uikit::Pasteboard::general().setString(title.size() > 8 ? title.substr(8) : "");
      network::Functions::infoHandle(kCopiedText);
      break;
    }
    default: break;
  }
}

void ZQRAdsChoseVc::resign() {
  if (scroll) scroll->endEditing(true);
}

}  // namespace qf::shell

#endif
