// Room for a picture of the whole screen that a frontend composes, taken at its first use: a
// terminal that never opens the view or window it is for holds none of it.
#pragma once

#include "platform/video_memory.hpp"

#include <memory>

namespace nelmo::frontend {

class FrameRoom {
  public:
    platform::PageCells& cells() {
        if (!cells_) cells_ = std::make_unique<platform::PageCells>();
        return *cells_;
    }

  private:
    std::unique_ptr<platform::PageCells> cells_;
};

} // namespace nelmo::frontend
