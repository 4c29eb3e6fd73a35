// libtelnet, loaded when the first telnet or RFC 2217 line needs it instead of by every process
// at start: a terminal on a serial device or a program maps neither it nor the zlib it brings
// (about 16 kB of private memory a process). It stays the system's shared library.
#pragma once

#include <cstddef> // before libtelnet.h, which uses size_t without it
#include <libtelnet.h>
#include <string>

namespace nelmo::platform::posix {

struct TelnetLibrary {
    decltype(&::telnet_init) init;
    decltype(&::telnet_free) free;
    decltype(&::telnet_negotiate) negotiate;
    decltype(&::telnet_recv) recv;
    decltype(&::telnet_send) send;
    decltype(&::telnet_subnegotiation) subnegotiation;
    decltype(&::telnet_ttype_is) ttype_is;
};

// Why the library cannot be loaded (the loader's words), empty once it is; it is loaded at
// the first call and kept.
const std::string& telnet_library_error();
// The library's functions; call only once telnet_library_error() is empty.
const TelnetLibrary& telnet_library();

} // namespace nelmo::platform::posix
