// The text upload of the send file the dialog has opened.
#pragma once

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

void text_upload(core::Terminal& t);

} // namespace nelmo::transfer
