// Gives the session's certification form its rows, which live in the cards
// target above it, and makes the trade-password, certification, risk and
// safety pages known by their class names.

#include "app/LaunchHooks.h"
#include "features/cards/InPutView.h"
#include "session/CardInputRow.h"
#include "session/SessionPages.h"

namespace qf::app {
namespace {

const LaunchHooks::Registrar kSessionPagesWiring([] {
  LaunchHooks::registerStartupStep(76, "card form rows and session pages",
                                   [](const LaunchContext&) -> std::optional<std::string> {
                                     session::CardInputRow::setFactory(
                                         [](double y) { return cards::InPutView::initWithTopOff(y); });
                                     session::registerSessionPages();
                                     return std::nullopt;
                                   });
});

}  // namespace
}  // namespace qf::app
