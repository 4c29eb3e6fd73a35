/*
 * Opens the shared library once, looks up its seven functions and keeps them beside one error
 * text, both accessors reading the same static object.
 */
#include "platform/posix/lines/telnet_library.hpp"

#include <dlfcn.h>

namespace nelmo::platform::posix {

namespace {

// The soname the package libtelnet2 installs.
constexpr const char* library_name = "libtelnet.so.2";

struct Loaded {
    TelnetLibrary functions{};
    std::string error;
};

template <typename Function>
void resolve(void* handle, const char* name, Function& into, std::string& error) {
    into = reinterpret_cast<Function>(::dlsym(handle, name));
    // The first missing name is the one reported. The later lookups still run, so a null entry
    // goes with a set error.
    if (into == nullptr && error.empty()) error = std::string(library_name) + ": no " + name;
}

Loaded load() {
    Loaded loaded;
    // RTLD_NOW makes an unresolved symbol fail here instead of in a later call. The handle is not
    // closed, so the resolved pointers stay valid for the life of the process.
    void* handle = ::dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        loaded.error = why != nullptr ? why : std::string(library_name) + " cannot be loaded";
        return loaded;
    }
    auto& f = loaded.functions;
    resolve(handle, "telnet_init", f.init, loaded.error);
    resolve(handle, "telnet_free", f.free, loaded.error);
    resolve(handle, "telnet_negotiate", f.negotiate, loaded.error);
    resolve(handle, "telnet_recv", f.recv, loaded.error);
    resolve(handle, "telnet_send", f.send, loaded.error);
    resolve(handle, "telnet_subnegotiation", f.subnegotiation, loaded.error);
    resolve(handle, "telnet_ttype_is", f.ttype_is, loaded.error);
    return loaded;
}

const Loaded& loaded() {
    static const Loaded library = load();
    return library;
}

} // namespace

const std::string& telnet_library_error() {
    return loaded().error;
}

const TelnetLibrary& telnet_library() {
    return loaded().functions;
}

} // namespace nelmo::platform::posix
