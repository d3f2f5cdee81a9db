#include "receiver/Receiver.h"

#include <array>
#include <string>

#include "receiver/CatFrame.h"

namespace frgcat {

namespace {

// Runs one exchange on the link as it is, or on a link opened for it and
// closed again afterwards, an error included.
template <typename Exchange>
auto onLink(CatLink& link, Exchange exchange) {
  if (link.isOpen()) return exchange();
  link.openLink();
  try {
    if constexpr (std::is_void_v<decltype(exchange())>) {
      exchange();
      link.closeLink();
    } else {
      auto result = exchange();
      link.closeLink();
      return result;
    }
  } catch (...) {
    link.closeLink();
    throw;
  }
}

}  // namespace

Receiver::Receiver(CatLink& link) : link_(link) {}

void Receiver::reopen() {
  link_.closeLink();
  link_.openLink();
}

void Receiver::close() { link_.closeLink(); }

bool Receiver::isOpen() const { return link_.isOpen(); }

void Receiver::send(const CatFrame& frame) {
  onLink(link_, [&] { sendFrame(link_, frame); });
}

void Receiver::setFrequency(std::uint32_t frequency) { send(frames::setFrequency(frequency)); }

void Receiver::stepMegahertz(Direction direction) {
  send(direction == Direction::Up ? frames::up1MHz : frames::down1MHz);
}

void Receiver::fineStep(Direction direction) {
  send(direction == Direction::Up ? frames::fineTuningUp : frames::fineTuningDown);
}

void Receiver::recallChannel(std::uint8_t channel) { send(frames::recallMemoryChannel(channel)); }

void Receiver::storeVfoToChannel(std::uint8_t channel) { send(frames::vfoToMemory(channel)); }

void Receiver::vfoOperation() { send(frames::vfoOperation); }

void Receiver::lockDial() { send(frames::dialLock); }

void Receiver::unlockDial() { send(frames::dialUnlock); }

void Receiver::setMode(std::uint8_t setCode) { send(frames::mode(setCode)); }

StatusBlock Receiver::readStatusBlock() {
  reopen();
  sendFrame(link_, frames::statusUpdate);
  StatusBlock block;
  for (std::uint8_t& byte : block.bytes) byte = link_.readByte();
  return block;
}

OperatingData Receiver::readOperatingData() {
  return onLink(link_, [&] {
    std::array<std::uint8_t, OperatingData::Size> answer{};
    request(frames::operatingData, answer);
    return decodeOperatingData(answer);
  });
}

MeterReading Receiver::readMeter() {
  return onLink(link_, [&] {
    std::array<std::uint8_t, MeterReading::Size> answer{};
    request(frames::meter, answer);
    if (const std::optional<MeterReading> reading = decodeMeter(answer)) return *reading;
    throw RunTimeError(err::DeviceIoError, "meter copies differ: " + std::to_string(answer[0]) + " " +
                                               std::to_string(answer[1]) + " " + std::to_string(answer[2]) + " " +
                                               std::to_string(answer[3]));
  });
}

void Receiver::request(const CatFrame& frame, std::span<std::uint8_t> answer) {
  sendFrame(link_, frame);
  for (std::uint8_t& byte : answer) byte = link_.readByte();
}

}  // namespace frgcat
