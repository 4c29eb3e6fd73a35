/*
 * Builds the two lists of candidates, one from the option table and one from the line forms, the
 * profiles and the serial devices. Both builders pass their fields through add_line and add_field,
 * which put in the tabs, fill empty fields and blank out control characters, so that no field can
 * break the format. The devices and the configuration come from the caller, and nothing is kept
 * between calls.
 */
#include "app/completion_words.hpp"

#include "app/option_table.hpp"

#include <algorithm>
#include <array>

namespace nelmo::app {

namespace {

namespace posix = platform::posix;

constexpr std::size_t longest_summary = 60;

// In the order of ValueKind.
constexpr std::array<std::string_view, 6> kind_names{"none", "line",      "number",
                                                     "file", "directory", "word"};

std::string_view or_dash(std::string_view text) {
    return text.empty() ? "-" : text;
}

std::string forms(const OptionRow& row) {
    std::string text;
    if (row.letter != '\0') text += std::string{'-', row.letter, ' '};
    text += "--" + std::string(row.name);
    if (!row.also.empty()) text += " --" + std::string(row.also);
    return text;
}

std::string_view use(const OptionRow& row) {
    if (row.command_line_only) return "alone";
    return row.repeats ? "repeats" : "once";
}

// The help up to its first "; ", ", " or " (", cut at a blank to at most `longest_summary`
// characters: a menu shows one line of it.
std::string_view summary(std::string_view help) {
    // find gives npos for a mark that is missing, so min takes the earliest one present, or the
    // whole text when there is none. The help of com1 becomes `the line of COM1`.
    help = help.substr(0, std::min({help.find("; "), help.find(", "), help.find(" (")}));
    if (help.size() <= longest_summary) return help;
    // A blank at index 60 still leaves 60 characters. The help of log-timing has 62 up to its
    // first comma and is cut at index 52, in front of `script(1)`.
    const auto blank = help.rfind(' ', longest_summary);
    return help.substr(0, blank == std::string_view::npos ? longest_summary : blank);
}

// A field of a line: a control character (a tab or a line end in a device's product name)
// would make fields or lines of it, so it is a blank.
void add_field(std::string& out, std::string_view field) {
    // Compared as unsigned: where char is signed, the bytes of UTF-8 text beyond ASCII are
    // negative and would turn into blanks.
    for (const char c : or_dash(field))
        out += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
}

void add_line(std::string& out, std::initializer_list<std::string_view> fields) {
    std::string_view separator;
    for (const auto field : fields) {
        out += separator;
        add_field(out, field);
        separator = "\t";
    }
    out += '\n';
}

std::string usb_identity(const posix::SerialDevice& device) {
    if (device.vendor_id.empty() || device.product_id.empty()) return {};
    return "usb:" + device.vendor_id + ":" + device.product_id;
}

std::string description(const posix::SerialDevice& device) {
    std::string text = device.manufacturer;
    if (!device.product.empty()) text += (text.empty() ? "" : " ") + device.product;
    return text;
}

std::string_view profile_line(const Profile& profile) {
    // Rows are compared by address, so `line = X` and `com1 = X` both count: key_row gives them
    // the same row.
    const auto setting = std::ranges::find(profile.settings, &line_option(), &Setting::row);
    return setting != profile.settings.end() ? std::string_view(setting->value) : "";
}

void add_device(std::string& out, const posix::SerialDevice& device, bool identity_is_unique) {
    const std::string about = description(device);
    add_line(out, {"device", device.path, about});
    for (const auto& name : device.by_id)
        add_line(out, {"identity", name, device.path});
    const std::string identity = usb_identity(device);
    if (identity.empty()) return;
    if (identity_is_unique) add_line(out, {"identity", identity, device.path});
    if (!device.serial.empty())
        add_line(out, {"identity", identity + ":" + device.serial, device.path});
}

} // namespace

std::string option_completions() {
    std::string out;
    for (const auto& row : option_rows()) {
        // The string from forms is a temporary that lives until the call is over, long enough for
        // the views in the list.
        add_line(out,
                 {forms(row), row.value_name, kind_names.at(static_cast<std::size_t>(row.kind)),
                  row.choices, use(row), summary(row.help)});
    }
    return out;
}

std::string line_completions(std::span<const posix::SerialDevice> devices,
                             const ConfigFile& config) {
    std::string out;
    for (const auto& form : line_forms()) {
        if (!form.prefix.empty()) add_line(out, {"form", form.prefix, {}});
    }
    for (const auto& profile : config.profiles)
        add_line(out, {"profile", profile.name, profile_line(profile)});
    for (const auto& device : devices) {
        const std::string identity = usb_identity(device);
        // The device counts itself, so 1 means that no other has its identity. Devices without ids
        // share the empty identity, which add_device leaves out.
        const bool unique = std::ranges::count_if(devices, [&](const posix::SerialDevice& other) {
                                return usb_identity(other) == identity;
                            }) == 1;
        add_device(out, device, unique);
    }
    return out;
}

} // namespace nelmo::app
