#pragma once

namespace nelmo::platform::posix {

// Hands the pages of freed heap memory back to the system: what start-up took and freed
// (option and settings parsing, directory reads) would otherwise stay with the process.
void give_back_freed_memory();

} // namespace nelmo::platform::posix
