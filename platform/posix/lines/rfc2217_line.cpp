// rfc2217:HOST:PORT: a serial port behind a network port server. The terminal's line
// parameters (or a pinned speed), DTR, RTS and break reach the far port; its modem lines and
// line errors come back. The settings go out again on every new connection.
#include "platform/posix/lines/line_kinds.hpp"
#include "platform/posix/lines/line_options.hpp"
#include "platform/posix/lines/rfc2217.hpp"
#include "platform/posix/lines/telnet_line.hpp"

namespace nelmo::platform::posix {

namespace {

// Keeps the wanted state of the far port (line parameters, pins, flow control, output lines)
// whether or not a connection is up. Commands are derived from that state when they are sent, so a
// new connection needs no record of earlier ones.
class Rfc2217Line final : public TelnetLine {
  public:
    Rfc2217Line(std::string name, NetworkAddress address, LinePins pins, const ModemSettings& modem)
        : TelnetLine(std::move(name), std::move(address), TelnetCodec::Session::serial_port),
          pins_(pins), flow_(modem.flow), outputs_(modem) {}

    // The parameters are stored even while the line is down, because send_port_settings reads them
    // once the next connection has agreed on the option.
    void initialise(std::uint8_t line_parameters) override {
        line_parameters_ = line_parameters;
        if (fd_ >= 0) send_port_settings();
    }
    std::string command_line_settings() const override { return pins_text(pins_); }
    // A break is not remembered: asked for while the line is down, it is dropped and does not
    // follow on the next connection.
    void set_break(bool on) override {
        if (fd_ < 0) return;
        const std::uint8_t value = on ? rfc2217::control_break_on : rfc2217::control_break_off;
        codec().send_com_port(static_cast<std::uint8_t>(rfc2217::Command::set_control),
                              std::span(&value, 1));
    }
    std::optional<OutputLines> press_modem_key(ModemKey key, TimePoint now) override {
        // Taken before the key is applied, since press changes outputs_ and send_changed_lines
        // needs the old state to compare with.
        const OutputLines before = outputs_.lines();
        const OutputLines lines = outputs_.press(key, now);
        send_changed_lines(before);
        return lines;
    }
    LineReport report() override {
        LineReport r = TelnetLine::report();
        const LineSettings settings = pinned_settings(line_parameters_, pins_);
        r.settings = settings_text(settings.speed, settings);
        r.outputs = outputs_.lines();
        r.flow = flow_;
        return r;
    }
    void service(TimePoint now) override {
        TelnetLine::service(now);
        const OutputLines before = outputs_.lines();
        // Output lines can also change with time alone; next_service takes their due time into
        // account so that this runs for them.
        if (outputs_.service(now)) send_changed_lines(before);
    }
    std::optional<TimePoint> next_service() const override {
        return outputs_.next_service(TelnetLine::next_service());
    }

  private:
    std::uint8_t modem_lines() override {
        if (fd_ < 0) return 0;
        const auto state = codec().modem_state();
        // The upper four bits are the line levels and the lower four only flag changes, so 0xB1
        // gives 0xB0. Until the server has sent a first notification, modem_connected stands in.
        return state ? static_cast<std::uint8_t>(*state & 0xF0) : modem_connected;
    }
    void connected() override {
        TelnetLine::connected();
        // The settings wait for the server to accept the option: until then the codec drops each
        // COM-PORT command, so sending them right here would lose them.
        codec().on_com_port([this] { send_port_settings(); });
    }
    void send_port_settings() {
        const LineSettings settings = pinned_settings(line_parameters_, pins_);
        send(rfc2217::port_settings(settings, settings.speed, flow_, outputs_.lines()));
    }
    // The SET-CONTROL of each line that changed; a connection that is down gets the lines
    // with its settings when it is back.
    void send_changed_lines(const OutputLines& before) {
        if (fd_ < 0) return;
        const OutputLines now = outputs_.lines();
        const auto commands = rfc2217::output_line_commands(now);
        // The list holds DTR first and RTS last, so one element from either end is that line's
        // command. If only RTS changed, only the last goes out.
        if (now.dtr != before.dtr) send(std::span(commands).first(1));
        if (now.rts != before.rts) send(std::span(commands).last(1));
    }
    void send(std::span<const rfc2217::PortCommand> commands) {
        for (const auto& c : commands) {
            codec().send_com_port(static_cast<std::uint8_t>(c.command), c.value);
        }
    }

    LinePins pins_;
    FlowControl flow_;
    OutputLineState outputs_;
    std::uint8_t line_parameters_ = 0x03 | 0xE0; // 9600 8N1 until the terminal initialises it
};

} // namespace

std::optional<LineOption> rfc2217_line(std::string_view address) {
    const auto parsed = parse_network_address(address);
    if (!parsed) return std::nullopt;
    std::string name = "rfc2217:" + std::string(address);
    // The name and the parsed address are copied into the function, which may run after the text
    // behind `address` is gone.
    return LineOption{name, [name, a = *parsed](const LineOptions& options) {
                          return std::make_unique<Rfc2217Line>(
                              name, a, LinePins{options.baud, options.format}, options.modem);
                      }};
}

} // namespace nelmo::platform::posix
