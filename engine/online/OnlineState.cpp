#include "online/OnlineState.h"

namespace pb {

OnlineState::OnlineState() : clock(std::make_shared<online::SystemClock>()) {}

OnlineState::~OnlineState() {
  if (downloadThread.joinable()) downloadThread.join();
}

}  // namespace pb
