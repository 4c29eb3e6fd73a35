// The receive-file (Ctrl-F3) and transmit-file (Ctrl-F4) commands: the dialog that names the
// transfer file, opens or creates it and hands it to capture, text upload or XMODEM. The host
// starts them with CSI ? 21 h and CSI ? 22 h.
#include "transfer/file_dialog.hpp"

#include "core/terminal.hpp"
#include "emulation/display.hpp"
#include "emulation/printer.hpp"
#include "screen/line_input.hpp"
#include "screen/status_line.hpp"
#include "serial/serial_port.hpp"
#include "transfer/capture.hpp"
#include "transfer/directory_line.hpp"
#include "transfer/dos_files.hpp"
#include "transfer/text_upload.hpp"
#include "transfer/transfer_commands.hpp"
#include "transfer/xmodem_receive.hpp"
#include "transfer/xmodem_transmit.hpp"

namespace nelmo::transfer {

namespace {

constexpr std::string_view bad_format = "Filename is not in correct format";

struct DialogTexts {
    std::string_view prompt;
    std::string_view cancel_hint;
};

constexpr DialogTexts receive_texts{"Enter Name of the PC File to Receive",
                                    "(Hit ENTER to cancel download and return to emulator)"};
constexpr DialogTexts send_texts{"Enter Name of the PC File to Transmit",
                                 "(Hit ENTER to cancel upload and return to emulator)"};

enum class Step : std::uint8_t { ask_again, cancel, done };

void show(core::Terminal& t, std::string_view text) {
    emulation::display_message(t, text);
}

// The system's own reason on the line after a failure's text, where it gave one: the same
// text stands for a full directory, a read-only disk, a FIFO or a device in the name's place.
void show_failure_reason(core::Terminal& t) {
    const std::string reason = t.platform.files().failure_reason();
    if (!reason.empty()) show(t, "\n\r" + reason);
}

void show_prompt(core::Terminal& t, const DialogTexts& texts) {
    show(t, "\n\rCurrent default directory is\n\r>");
    show_directory_line(t);
    show(t, "\n\r");
    show(t, texts.prompt);
    show(t, dos1(t) ? "\n\r[d:][filename[.ext]][={x,c}]\n\r"
                    : "\n\r[d:][path][filename[.ext]][={x,c}]\n\r");
    show(t, texts.cancel_hint);
    show(t, "\n\r");
}

// "=" next to last selects XMODEM with the letter after it; the name is what stands before.
std::string take_option(core::Terminal& t, std::string text) {
    auto& s = t.transfer;
    s.xmodem_selected = text.size() >= 2 && text[text.size() - 2] == '=' ? 1 : 0;
    if (s.xmodem_selected == 0) return text;
    s.mode_letter = static_cast<std::uint8_t>(text.back());
    text.resize(text.size() - 2);
    return text;
}

void cancel(core::Terminal& t, std::uint8_t& host_requested) {
    send_host_request_off(t, host_requested);
    screen::show_online_label(t);
}

// Asks before an existing file is replaced; a delete that fails sends the user back to the name.
Step make_room(core::Terminal& t, TransferFile& file) {
    if (!find_transfer_file(t, file)) return Step::done;
    show(t, "File already exists. Do you want to overwrite it? (y or n)  :");
    const std::string answer = read_dialog_line(t, answer_line);
    if (answer != "y" && answer != "Y") return Step::cancel;
    show(t, "File is being overwritten");
    if (delete_transfer_file(t, file)) return Step::done;
    show(t, bad_format);
    return Step::ask_again;
}

// The receive file created, capture starts, or XMODEM with the option's letter.
void start_receiving(core::Terminal& t) {
    start_capture(t);
    auto& s = t.transfer;
    if (s.xmodem_selected == 1) {
        s.capture_active = 0;
        s.await_line_start = 0;
        xmodem_receive(t, s.mode_letter);
        return;
    }
    screen::show_online_label(t);
}

Step receive_entry(core::Terminal& t, const std::string& text) {
    auto& file = t.transfer.receive_file;
    if (!name_transfer_file(t, file, take_option(t, text))) {
        show(t, bad_format);
        return Step::ask_again;
    }
    if (const Step room = make_room(t, file); room != Step::done) return room;
    if (!create_transfer_file(t, file)) {
        show(t, "\n\rNot enough directory space. Receive terminated");
        show_failure_reason(t);
        return Step::cancel;
    }
    start_receiving(t);
    return Step::done;
}

Step send_entry(core::Terminal& t, const std::string& text) {
    auto& file = t.transfer.send_file;
    if (!name_transfer_file(t, file, take_option(t, text))) {
        show(t, bad_format);
        return Step::ask_again;
    }
    if (!open_transfer_file(t, file)) {
        show(t, "File not found as specified");
        return Step::ask_again;
    }
    if (t.transfer.xmodem_selected == 1) {
        xmodem_transmit(t);
    } else {
        text_upload(t);
    }
    return Step::done;
}

using EntryStep = Step (*)(core::Terminal&, const std::string&);

// Shows the directory and the prompt and reads names until one is taken or the user cancels.
void run_dialog(core::Terminal& t, const DialogTexts& texts, EntryStep entry,
                std::uint8_t& host_requested) {
    screen::show_local_label(t);
    for (;;) {
        show_prompt(t, texts);
        const std::string text = read_dialog_line(t, name_line);
        const Step step = text.empty() ? Step::cancel : entry(t, text);
        if (step == Step::done) return;
        if (step == Step::cancel) {
            cancel(t, host_requested);
            return;
        }
    }
}

} // namespace

void send_host_request_off(core::Terminal& t, std::uint8_t& host_requested) {
    constexpr std::uint8_t end_of_medium = 0x19; // EM: the transfer the host asked for is off
    if (host_requested != 1) return;
    host_requested = 0;
    serial::send_to_host(t, end_of_medium);
}

std::string read_dialog_line(core::Terminal& t, std::size_t max_count) {
    const std::string text = screen::read_line(t, max_count);
    for (const char c : text)
        emulation::auto_print_copy(t, static_cast<std::uint8_t>(c));
    emulation::auto_print_copy(t, '\r');
    emulation::display_char(t, '\n');
    return text;
}

void close_transfer_files(core::Terminal& t) {
    for (auto* file : {&t.transfer.receive_file, &t.transfer.send_file}) {
        if (transfer_file_open(*file)) close_transfer_file(t, *file);
    }
}

void receive_file_command(core::Terminal& t) {
    auto& s = t.transfer;
    if (s.capture_active == 1) {
        stop_capture(t);
        cancel(t, s.host_requested_receive);
        return;
    }
    run_dialog(t, receive_texts, receive_entry, s.host_requested_receive);
}

void send_file_command(core::Terminal& t) {
    run_dialog(t, send_texts, send_entry, t.transfer.host_requested_send);
}

} // namespace nelmo::transfer
