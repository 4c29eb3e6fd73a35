// A network line that speaks telnet: a fresh telnet layer on every connection, data escaped
// on the way out and undone on the way in, and the bytes typed while the link is down kept
// and sent once, in order, when it is back.
#pragma once

#include "platform/posix/lines/network_line.hpp"
#include "platform/posix/lines/telnet_codec.hpp"

#include <memory>
#include <vector>

namespace nelmo::platform::posix {

class TelnetLine : public NetworkLine {
  public:
    TelnetLine(std::string name, NetworkAddress address, TelnetCodec::Session session);
    ~TelnetLine() override;

    std::string open() override;

  protected:
    std::size_t decode(std::span<const std::uint8_t> raw, std::span<SerialEvent> events) override;
    void encode(std::uint8_t byte) override;
    void encode_all(std::span<const std::uint8_t> bytes) override {
        for (const std::uint8_t byte : bytes)
            encode(byte);
    }
    void output_drained() override { in_flight_.clear(); }
    void connected() override;
    void disconnected() override;
    TelnetCodec& codec() { return *codec_; }

  private:
    TelnetCodec::Session session_;
    std::unique_ptr<TelnetCodec> codec_;
    std::vector<std::uint8_t> held_;      // typed while the link is down
    std::vector<std::uint8_t> in_flight_; // sent, and not yet all taken by the link
};

} // namespace nelmo::platform::posix
