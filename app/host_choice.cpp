/*
 * Keeps the choices of host as optionals and turns them into a HostPreset. The choose functions
 * fill a field from an option's value or return an error text; resolve runs after them and lays
 * the fields that are set over a base preset, so --host and its parts may come in either order.
 */
#include "app/host_choice.hpp"

namespace nelmo::app {

namespace {

std::string invalid(std::string_view value, std::string_view option, std::string_view choices) {
    return "invalid value '" + std::string(value) + "' for " + std::string(option) + " (" +
           std::string(choices) + ")";
}

} // namespace

core::HostPreset HostChoice::resolve(bool built_in_shell) const {
    core::HostPreset host =
        todays.value_or(built_in_shell) ? core::todays_host : core::HostPreset{};
    // An unset part keeps the base's value: `--host linux --charset vt102` starts from todays_host
    // and turns off UTF-8 alone.
    host.utf8 = utf8.value_or(host.utf8);
    host.colour = colour.value_or(host.colour);
    host.xterm_keys = xterm_keys.value_or(host.xterm_keys);
    return host;
}

std::string choose_host(HostChoice& choice, std::string_view value) {
    if (value == "linux") {
        choice.todays = true;
    } else if (value == "vt102") {
        choice.todays = false;
    } else {
        return invalid(value, "--host", "linux or vt102");
    }
    return {};
}

std::string choose_charset(HostChoice& choice, std::string_view value) {
    if (value == "utf-8" || value == "utf8" || value == "UTF-8") {
        choice.utf8 = true;
    } else if (value == "vt102") {
        choice.utf8 = false;
    } else {
        return invalid(value, "--charset", "utf-8 or vt102");
    }
    return {};
}

std::string choose_keys(HostChoice& choice, std::string_view value) {
    if (value == "xterm") {
        choice.xterm_keys = true;
    } else if (value == "vt102") {
        choice.xterm_keys = false;
    } else {
        return invalid(value, "--keys", "xterm or vt102");
    }
    return {};
}

std::string host_summary(const core::HostPreset& host) {
    // The two whole presets have a text of their own; the parts are listed for a mixture, such as
    // `UTF-8, xterm keys`.
    if (host == core::todays_host) return "a host of today: UTF-8, colours, xterm keys";
    if (host == core::HostPreset{}) return "a VT102 host on a 7-bit line";
    std::string parts;
    const auto add = [&parts](bool on, std::string_view part) {
        if (!on) return;
        if (!parts.empty()) parts += ", ";
        parts += part;
    };
    add(host.utf8, "UTF-8");
    add(host.colour, "colours");
    add(host.xterm_keys, "xterm keys");
    return "a VT102 host with " + parts;
}

} // namespace nelmo::app
