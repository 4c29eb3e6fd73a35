// The two ways out of a handler that do not return: a restart from the notice screen and the
// end of the program. They unwind to the outermost start-up loop; everything else reports
// failure as a result value.
#pragma once

namespace nelmo::core {

// Thrown by `restart_terminal`; start-up catches it and runs the restart sequence.
struct RestartRequest {};

// Thrown once the exit path has put everything back; the program then ends.
struct ProgramEnd {};

} // namespace nelmo::core
