// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a table of arrivals through the page's jitter buffer on a simulated
// clock: 20 ms frames of 48 kHz, each frame's samples a constant that names
// it, pulled in render quanta of 128 samples as the audio worklet pulls them.
// Returns what came out, for jitter_buffer_test.py to judge.
"use strict";

const kRate = 48000;
const kFrame = 960; // 20 ms
const kQuantum = 128;
const kMarks = 40; // frame k's samples are mark(k % kMarks)

function mark(n) {
  return 0.05 + n * 0.02;
}
function markOf(value) {
  return Math.round((value - 0.05) / 0.02);
}

// frames: [{captureMs, arrivalMs, quiet: [from, to) samples of silence}], in
// arrival order; durationMs: how long the player runs.
function playTable(frames, durationMs) {
  const buffer = new globalThis.FrgcatJitterBuffer({ rate: kRate });
  const events = [];
  let next = 0;
  let toneIn = 0;
  let toneOut = 0;
  let maxDelay = 0;
  let maxTarget = 0;
  let firstSoundMs = null;
  const delays = []; // [renderMs, delayMs]
  const order = []; // the frames heard, as marks, each change once
  let backwards = 0;
  for (let q = 0; (q * kQuantum * 1000) / kRate < durationMs; q += 1) {
    const nowMs = (q * kQuantum * 1000) / kRate;
    while (next < frames.length && frames[next].arrivalMs <= nowMs) {
      const f = frames[next];
      const samples = new Float32Array(kFrame).fill(mark(next % kMarks));
      if (f.quiet) samples.fill(0, f.quiet[0], f.quiet[1]);
      toneIn += samples.filter((x) => x !== 0).length;
      buffer.push(samples, f.captureMs, f.arrivalMs);
      next += 1;
    }
    const { samples, captureMs } = buffer.pull(kQuantum);
    for (const x of samples) {
      if (x === 0) continue;
      toneOut += 1;
      const m = markOf(x);
      if (order.length === 0 || order[order.length - 1] !== m) {
        const last = order[order.length - 1];
        if (order.length > 0 && (m - last + kMarks) % kMarks > kMarks / 2) backwards += 1;
        order.push(m);
      }
    }
    if (captureMs !== null) {
      if (firstSoundMs === null) firstSoundMs = nowMs;
      delays.push([nowMs, nowMs - captureMs]);
      maxDelay = Math.max(maxDelay, nowMs - captureMs);
    }
    events.push(buffer.bufferedMs());
    maxTarget = Math.max(maxTarget, buffer.targetMs);
  }
  return {
    firstSoundMs,
    delays,
    maxDelayMs: maxDelay,
    targetMs: buffer.targetMs,
    maxTargetMs: maxTarget,
    underruns: buffer.underruns,
    droppedMs: (buffer.dropped * 1000) / kRate,
    toneIn,
    toneOut,
    toneHeld: buffer.chunks.reduce((n, c) => n + c.samples.subarray(c.offset).filter((x) => x !== 0).length, 0),
    backwards,
    maxBufferedMs: Math.max(...events),
  };
}

globalThis.playTable = playTable;
