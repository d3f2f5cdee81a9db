// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the page's own script, for the audio module alone: the
// interface it is handed ({send, on, onBinary}), and a sender of Opus frames
// in the front's binary form at real time, encoded here by the browser's
// own Opus encoder. ?insecure and ?nowebcodecs take away what the module
// needs before it loads.
"use strict";
(function () {
  if (location.search.includes("insecure")) Object.defineProperty(window, "isSecureContext", { value: false });
  if (location.search.includes("nowebcodecs")) delete window.AudioDecoder;

  const listeners = {};
  const binary = [];
  const sent = [];
  const page = {
    workletUrl: "/audio-worklet.js",
    send: (request, done) => {
      sent.push(request);
      if (done) done({ type: "reply" });
    },
    on: (type, f) => (listeners[type] = listeners[type] || []).push(f),
    onBinary: (f) => binary.push(f),
  };

  // 20 ms frames of a 1 kHz tone, frame k at peak levels[k], as Opus packets.
  async function encode(levels) {
    const packets = [];
    const encoder = new AudioEncoder({
      output: (chunk) => {
        const bytes = new Uint8Array(chunk.byteLength);
        chunk.copyTo(bytes);
        packets.push(bytes);
      },
      error: (e) => { throw e; },
    });
    encoder.configure({ codec: "opus", sampleRate: 48000, numberOfChannels: 1, bitrate: 24000 });
    levels.forEach((level, k) => {
      const samples = new Float32Array(960);
      for (let i = 0; i < 960; i += 1) samples[i] = level * Math.sin((2 * Math.PI * 1000 * (k * 960 + i)) / 48000);
      encoder.encode(new AudioData({ format: "f32-planar", sampleRate: 48000, numberOfFrames: 960,
        numberOfChannels: 1, timestamp: k * 20000, data: samples }));
    });
    await encoder.flush();
    return packets;
  }

  function message(packet, captureMs) {
    const out = new Uint8Array(17 + packet.length);
    const view = new DataView(out.buffer);
    view.setUint8(0, 1);
    view.setBigInt64(1, BigInt(Math.round(captureMs * 1000)), true);
    view.setBigInt64(9, BigInt(Date.now() * 1000), true);
    out.set(packet, 17);
    return out.buffer;
  }

  // Sends frame k at start + 20 k ms, captured then: what is due goes at
  // once, so that after the page stalls the backlog comes as a burst, as a
  // socket's would.
  function feed(packets) {
    const startMs = Date.now();
    let next = 0;
    const timer = setInterval(() => {
      for (; next < packets.length && startMs + next * 20 <= Date.now(); next += 1)
        binary.forEach((f) => f(message(packets[next], startMs + next * 20)));
      if (next === packets.length) clearInterval(timer);
    }, 5);
    return startMs;
  }

  window.harness = {
    page,
    sent,
    startPage: () => {
      (window.frgcatModules || []).forEach((m) => m(page));
      (listeners.audio || []).forEach((f) => f({ type: "audio", on: true, text: "audio on" }));
    },
    emit: (type, m) => (listeners[type] || []).forEach((f) => f(m)),
    play: async (levels) => feed(await encode(levels)),
  };
})();
