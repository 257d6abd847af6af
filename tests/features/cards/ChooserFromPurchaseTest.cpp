/*
 * Takes the buy page into the bank chooser and back, checking that the card picked in the list
 * ends up on the page that opened it. The fixture answers the card-list path itself and hands
 * other requests to the base fixture's answers.
 */
#include <string>

#include "features/buy/ZQRSelectBankTableViewCell.h"
#include "features/cards/ZQRSelectBankViewController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/buy/BuyPagesFixture.h"

namespace qf::cards {
namespace {

using buy::test::ok;
using nlohmann::json;
using uikit::driver::ScreenDriver;

// The fixed-term buy page with the real chooser behind its card row.
class ChooserFromPurchaseTest : public buy::test::BuyPagesFixture {
 protected:
  void SetUp() override {
    BuyPagesFixture::SetUp();
    buy::ZQRSelectBankTableViewCell::registerLayout();
    // This replaces the default handler, so it must follow the base SetUp and pass on what it does
    // not answer.
    backend().setDefault([this](const qf::testing::RecordedRequest& r) {
      if (r.path.rfind("/api/user/myCards/v4/", 0) == 0) {
        json list = json::array();
        // The differing tails tell the rows apart: row 1, tapped later, is the card ending in
        // 5678.
        for (const char* tail : {"1234", "5678"}) {
          list.push_back({{"bankCardNoMask", std::string("6222********") + tail},
                          {"bankName", "工商银行"},
                          {"bankCode", "ICBC"},
                          {"singleLimit", "5000000"},
                          {"payCardId", std::string("P") + tail}});
        }
        return ok({{"result", list}});
      }
      return answer(r);
    });
  }
};

TEST_F(ChooserFromPurchaseTest, TheBuyPageShowsTheCardChosenInTheList) {
  open();
  auto tapped = ScreenDriver::tapView(page->bankView);
  ASSERT_TRUE(tapped.ok) << tapped.error;
  settle();
  advance(1);
  settle();
  auto chooser = std::dynamic_pointer_cast<ZQRSelectBankViewController>(nav->topViewController());
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->busiType(), "2");
  // The hashed text is the later path segments in reverse, 2, 1 and tk123, followed by v4. The
  // count also shows that the list was requested just once.
  EXPECT_EQ(requestsTo("/api/user/myCards/v4/" + buy::test::sha512Hex("21tk123v4") + "/tk123/1/2"), 1u);
  auto table = chooser->mainTableView.lock();
  ASSERT_TRUE(table);
  ASSERT_EQ(table->numberOfRows(0), 2);
  ASSERT_TRUE(ScreenDriver::tapView(table->cellForRow({0, 1})).ok);
  settle();
  advance(1);
  settle();
  EXPECT_EQ(nav->topViewController(), page);
  EXPECT_EQ(page->bankIDLable->text(), "尾号5678");
}

}  // namespace
}  // namespace qf::cards
