// SPDX-License-Identifier: GPL-3.0-or-later
// The player, in the audio worklet: decoded frames come in through its port,
// go through the jitter buffer (jitter-buffer.js, loaded with this file), and
// out at the context's rate. Every 100 ms it tells the page the capture time
// of what it plays now, the level, and the buffer's state.
"use strict";

class FrgcatPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.buffer = new globalThis.FrgcatJitterBuffer({ rate: sampleRate });
    this.volume = 1;
    this.sinceReport = 0;
    this.peak = 0;
    this.lastCaptureMs = null;
    this.port.onmessage = (event) => {
      const m = event.data;
      if (m.type === "frame") this.buffer.push(m.samples, m.captureMs, m.arrivalMs);
      else if (m.type === "volume") this.volume = m.volume;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const { samples, captureMs } = this.buffer.pull(out.length);
    for (let i = 0; i < out.length; i += 1) {
      out[i] = samples[i] * this.volume;
      this.peak = Math.max(this.peak, Math.abs(samples[i]));
    }
    for (let c = 1; c < outputs[0].length; c += 1) outputs[0][c].set(out);
    this.lastCaptureMs = captureMs;
    this.sinceReport += out.length;
    if (this.sinceReport >= sampleRate / 10) {
      this.port.postMessage({
        type: "report",
        captureMs: this.lastCaptureMs,
        contextTime: currentTime,
        level: this.peak,
        bufferedMs: this.buffer.bufferedMs(),
        targetMs: this.buffer.targetMs,
        droppedMs: (this.buffer.dropped * 1000) / sampleRate,
        underruns: this.buffer.underruns,
      });
      this.sinceReport = 0;
      this.peak = 0;
    }
    return true;
  }
}

registerProcessor("frgcat-player", FrgcatPlayer);
