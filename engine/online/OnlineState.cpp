#include "online/OnlineState.h"

namespace pb {

OnlineState::OnlineState() : clock(std::make_shared<online::SystemClock>()) {}

OnlineState::~OnlineState() {
  // A download waiting for its host gives up at once.
  hostLink.Shutdown();
  if (downloadThread.joinable()) downloadThread.join();
}

}  // namespace pb
