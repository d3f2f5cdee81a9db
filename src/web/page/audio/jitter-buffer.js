// SPDX-License-Identifier: GPL-3.0-or-later
// The page's jitter buffer: decoded samples in, a steady stream out, with a
// delay that is held. Pure (no audio or network APIs), so that it runs the
// same in the audio worklet and in a test that feeds it a table of arrivals.
//
// - It starts, and starts again after running dry, only once it holds its
//   target; until then it gives silence.
// - The target is 120 ms, raised up to 400 ms while frames arrive unevenly
//   (the spread of their transit times over the last few seconds, and a
//   margin), and lowered again once they arrive evenly.
// - When it holds more than the target plus 100 ms it drops samples until it
//   is back at the target: in silence where there is any (quiet stretches of
//   at least 2.5 ms), else the oldest.
// - A transit time more than a second above the least seen is a pause (a
//   stalled tab, a locked phone), not jitter: it does not raise the target,
//   so the delay comes back down as soon as the backlog is dropped.
"use strict";

class JitterBuffer {
  constructor(options = {}) {
    this.rate = options.rate ?? 48000;
    this.baseTargetMs = options.targetMs ?? 120;
    this.maxTargetMs = options.maxTargetMs ?? 400;
    this.dropAboveMs = options.dropAboveMs ?? 100;
    this.marginMs = options.marginMs ?? 20;
    this.windowMs = options.windowMs ?? 5000;
    this.pauseMs = options.pauseMs ?? 1000;
    this.silenceLevel = options.silenceLevel ?? 0.01;
    this.minSilentRun = Math.round(this.rate * 0.0025);
    this.targetMs = this.baseTargetMs;
    this.chunks = []; // {samples: Float32Array, offset, captureMs}
    this.held = 0; // samples
    this.playing = false;
    this.baselineMs = options.baselineMs ?? 30000;
    this.least = []; // sliding minimum of the transit times: {arrivalMs, transitMs}
    this.most = []; // sliding maximum
    this.paused = false;
    this.dropped = 0; // samples dropped since the start
    this.underruns = 0;
  }

  bufferedMs() {
    return (this.held * 1000) / this.rate;
  }

  // A decoded frame: its samples, when its first sample was captured and
  // when it arrived, on one clock (ms).
  push(samples, captureMs, arrivalMs) {
    this.noteTransit(arrivalMs - captureMs, arrivalMs);
    this.chunks.push({ samples, offset: 0, captureMs });
    this.held += samples.length;
    if (this.bufferedMs() > this.targetMs + this.dropAboveMs) this.dropTo(this.targetMs);
  }

  // The next n samples to play, and the capture time of the first of them
  // (null when it is silence).
  pull(n) {
    const out = new Float32Array(n);
    if (!this.playing && this.bufferedMs() >= this.targetMs) this.playing = true;
    if (!this.playing) return { samples: out, captureMs: null };
    let captureMs = null;
    let filled = 0;
    while (filled < n && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      if (captureMs === null) captureMs = chunk.captureMs + ((chunk.offset * 1000) / this.rate);
      const take = Math.min(n - filled, chunk.samples.length - chunk.offset);
      out.set(chunk.samples.subarray(chunk.offset, chunk.offset + take), filled);
      chunk.offset += take;
      filled += take;
      this.held -= take;
      if (chunk.offset === chunk.samples.length) this.chunks.shift();
    }
    if (filled < n) {
      // Ran dry: silence for the rest, and fill to the target again.
      this.playing = false;
      this.underruns += 1;
    }
    return { samples: out, captureMs };
  }

  // Transit times (arrival less capture, which holds the offset between the
  // two clocks as well): the least over the last 30 s is the baseline, the
  // most over the last 5 s above it the spread. After a pause, the backlog's
  // frames are not jitter: they count again once one comes within the base
  // target of the baseline.
  noteTransit(transitMs, arrivalMs) {
    slide(this.least, arrivalMs - this.baselineMs, transitMs, arrivalMs, (a, b) => a >= b);
    const least = this.least[0].transitMs;
    if (transitMs - least > this.pauseMs) this.paused = true;
    if (this.paused && transitMs - least > this.baseTargetMs) return;
    this.paused = false;
    slide(this.most, arrivalMs - this.windowMs, transitMs, arrivalMs, (a, b) => a <= b);
    const spread = this.most[0].transitMs - least;
    this.targetMs = Math.min(this.maxTargetMs, Math.max(this.baseTargetMs, Math.ceil(spread + this.marginMs)));
  }

  // Drops samples until no more than targetMs is held: quiet stretches
  // first, then the oldest samples.
  dropTo(targetMs) {
    let excess = this.held - Math.floor((targetMs * this.rate) / 1000);
    for (const chunk of this.chunks) {
      if (excess <= 0) break;
      excess -= this.dropSilence(chunk, excess);
    }
    this.chunks = this.chunks.filter((c) => c.samples.length > c.offset);
    while (excess > 0 && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const take = Math.min(excess, chunk.samples.length - chunk.offset);
      chunk.offset += take;
      chunk.captureMs += (take * 1000) / this.rate;
      this.held -= take;
      this.dropped += take;
      excess -= take;
      if (chunk.offset === chunk.samples.length) this.chunks.shift();
    }
  }

  // Cuts up to `most` samples of quiet runs out of the chunk; returns how
  // many went. The first sample kept keeps its capture time.
  dropSilence(chunk, most) {
    const s = chunk.samples;
    const quiet = (x) => Math.abs(x) < this.silenceLevel;
    const kept = [];
    let cut = 0;
    let from = chunk.offset;
    for (let i = chunk.offset; i < s.length && cut < most; ) {
      if (!quiet(s[i])) {
        i += 1;
        continue;
      }
      let j = i;
      while (j < s.length && quiet(s[j])) j += 1;
      if (j - i >= this.minSilentRun) {
        const n = Math.min(j - i, most - cut);
        kept.push(s.subarray(from, i));
        from = i + n;
        cut += n;
      }
      i = j;
    }
    if (cut === 0) return 0;
    kept.push(s.subarray(from));
    const firstKept = kept.find((k) => k.length > 0);
    const joined = new Float32Array(kept.reduce((n, k) => n + k.length, 0));
    let at = 0;
    for (const k of kept) {
      joined.set(k, at);
      at += k.length;
    }
    if (firstKept !== undefined) chunk.captureMs += (((firstKept.byteOffset - s.byteOffset) / 4) * 1000) / this.rate;
    chunk.samples = joined;
    chunk.offset = 0;
    this.held -= cut;
    this.dropped += cut;
    return cut;
  }
}

// A sliding extreme: the deque keeps, in arrival order, only the entries that
// can still be the extreme; `dominated(old, new)` says an old one cannot.
function slide(deque, oldestMs, transitMs, arrivalMs, dominated) {
  while (deque.length > 0 && dominated(deque[deque.length - 1].transitMs, transitMs)) deque.pop();
  deque.push({ arrivalMs, transitMs });
  while (deque[0].arrivalMs < oldestMs) deque.shift();
}

globalThis.FrgcatJitterBuffer = JitterBuffer;
