// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/OpusVoiceEncoder.h"

#include <opus/opus.h>

#include <stdexcept>
#include <string>

namespace frgcat {

namespace {
// Enough for one 20 ms frame at 64 kbit/s (160 bytes) many times over.
constexpr int kMaxPacket = 1500;
}  // namespace

OpusVoiceEncoder::OpusVoiceEncoder(int rate, int kbps) : rate_(rate) {
  // Checked before the encoder is created: a constructor that throws runs no destructor, so
  // nothing would free it.
  if (kbps < kMinKbps || kbps > kMaxKbps) throw std::invalid_argument("bit rate outside 6 to 64 kbit/s");
  int error = OPUS_OK;
  encoder_ = opus_encoder_create(rate, 1, OPUS_APPLICATION_VOIP, &error);
  if (error != OPUS_OK || encoder_ == nullptr)
    throw std::invalid_argument(std::string("opus encoder: ") + opus_strerror(error));
  // libopus takes bits per second: 24 becomes 24000.
  opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(kbps * 1000));
  opus_encoder_ctl(encoder_, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
  opus_encoder_ctl(encoder_, OPUS_SET_MAX_BANDWIDTH(OPUS_BANDWIDTH_WIDEBAND));
}

OpusVoiceEncoder::~OpusVoiceEncoder() { opus_encoder_destroy(encoder_); }

std::vector<std::uint8_t> OpusVoiceEncoder::encode(std::span<const std::int16_t> frame) {
  // libopus accepts other frame lengths too, so this check is what holds every packet to 20 ms:
  // 960 samples at 48000, 160 at 8000.
  if (frame.size() != frameSamples()) throw std::invalid_argument("not one 20 ms frame");
  std::vector<std::uint8_t> packet(kMaxPacket);
  // The encoder carries state from one frame to the next, so frames must come in stream order.
  // With one channel, the samples per channel are the whole span.
  const opus_int32 n = opus_encode(encoder_, frame.data(), static_cast<int>(frame.size()), packet.data(), kMaxPacket);
  if (n < 0) throw std::runtime_error(std::string("opus: ") + opus_strerror(n));
  // n is the number of bytes written; the rest of the buffer is cut off.
  packet.resize(static_cast<std::size_t>(n));
  return packet;
}

}  // namespace frgcat
