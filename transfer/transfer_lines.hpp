// The terminal's own lines of an XMODEM transfer, a line for every block, do not push the
// session out of the history: they are left out of it and summed up in one line at the end.
#pragma once

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

// For the life of a transfer: the lines on the screen when it starts still reach the history
// as they scroll off, the lines after them do not; at its end one line says how many.
class TransferLinesLeftOut {
  public:
    explicit TransferLinesLeftOut(core::Terminal& t);
    ~TransferLinesLeftOut();
    TransferLinesLeftOut(const TransferLinesLeftOut&) = delete;
    TransferLinesLeftOut& operator=(const TransferLinesLeftOut&) = delete;

  private:
    core::Terminal& t_;
};

} // namespace nelmo::transfer
