// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver's audio on the page: the front's binary frames (Opus, with
// their capture time) decoded by the browser's own decoder (WebCodecs
// AudioDecoder) and played through an audio worklet with the jitter buffer.
// Once the front says it has audio, it adds its controls beside the S-meter: Listen, Mute, Volume, the audio
// level and the delay ("audio delay 180 ms"), and says plainly why there is
// no audio (the front's reason, or a page that is not a secure context, or a
// browser without WebCodecs) while the rest of the page works.
//
// Messages: the front sends {type: "audio", on, text} on each change of the
// capture device, and binary frames
//   byte 0: 1; bytes 1-8: capture time, us since the epoch (little-endian);
//   bytes 9-16: send time, the same clock; then the Opus packet
// while the page listens ({op: "listen", on: true}).
"use strict";
(function () {
  const kMessageType = 1;
  const kHeader = 17;
  const kClockWindowMs = 10000;

  function element(tag, attributes, text) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // What the browser lacks for audio, said as the listener can act on it;
  // null when it has all.
  function missing() {
    if (!window.isSecureContext)
      return "no audio: the browser gives audio only to a secure page; open it over https " +
        "(frgcat --web-tls self) or on localhost";
    if (typeof window.AudioDecoder === "undefined" || typeof window.EncodedAudioChunk === "undefined")
      return "no audio: this browser has no WebCodecs audio decoder";
    if (typeof window.AudioWorkletNode === "undefined") return "no audio: this browser has no audio worklet";
    return null;
  }

  function module(page) {
    const ui = {
      section: element("div", { id: "audio", role: "group", "aria-label": "Audio" }),
      listen: element("button", { id: "listen-button", "aria-pressed": "false" }, "Listen"),
      mute: element("button", { id: "mute-button", "aria-pressed": "false" }, "Mute"),
      volume: element("input", { id: "volume", type: "range", min: "0", max: "100", value: "80" }),
      volumeLabel: element("label", { for: "volume" }, "Volume"),
      delay: element("span", { id: "audio-delay", "aria-live": "off" }),
      level: element("div", { id: "audio-level-bar", role: "meter", "aria-label": "Audio level",
        "aria-valuemin": "-60", "aria-valuemax": "0", "aria-valuenow": "-60" }),
      levelFill: element("div", { id: "audio-level-fill" }),
      status: element("p", { id: "audio-status", role: "status" }),
    };
    const row = element("div", { class: "row" });
    row.append(ui.listen, ui.mute, ui.volumeLabel, ui.volume, ui.delay);
    ui.section.append(row, ui.status);
    ui.level.append(ui.levelFill);
    ui.level.style.height = "0.5rem";
    ui.level.style.background = "#222";
    ui.level.style.marginTop = "0.2rem";
    ui.levelFill.style.height = "100%";
    ui.levelFill.style.width = "0";
    ui.levelFill.style.background = "#4aa3ff";
    // Shown once the front says it has audio at all (frgcat --audio).
    ui.section.hidden = true;
    ui.level.hidden = true;
    const meterBar = document.getElementById("meter-bar");
    if (meterBar) meterBar.after(ui.level);
    else ui.section.append(ui.level);
    const meter = document.getElementById("meter");
    if (meter) meter.after(ui.section);
    else (document.querySelector("main") || document.body).append(ui.section);

    const state = {
      listening: false,
      status: "",
      delayMs: null,
      levelDb: -Infinity,
      bufferedMs: 0,
      targetMs: 0,
      droppedMs: 0,
      frames: 0,
      received: 0,
    };
    let context = null;
    let player = null;
    let decoder = null;
    let clockOffsets = []; // [localMs, local - server ms]
    let serverStatus = "";

    function show(text) {
      state.status = text;
      ui.status.textContent = text;
      ui.status.className = text.startsWith("no audio") ? "bad" : "";
    }

    const lacking = missing();
    if (lacking) {
      show(lacking);
      ui.listen.disabled = true;
      ui.mute.disabled = true;
      ui.volume.disabled = true;
    }

    // The page's clock less the server's, from the least transit seen
    // lately: the network's own delay counts as none, which on a station's
    // network is a few ms.
    function serverToLocal(serverMs, nowMs) {
      clockOffsets.push([nowMs, nowMs - serverMs]);
      while (clockOffsets.length > 0 && clockOffsets[0][0] < nowMs - kClockWindowMs) clockOffsets.shift();
      return Math.min(...clockOffsets.map((o) => o[1]));
    }

    function onFrame(buffer) {
      state.received += 1;
      if (!state.listening || !decoder || decoder.state !== "configured") return;
      const view = new DataView(buffer);
      if (buffer.byteLength <= kHeader || view.getUint8(0) !== kMessageType) return;
      const captureUs = Number(view.getBigInt64(1, true));
      const sentUs = Number(view.getBigInt64(9, true));
      const nowMs = Date.now();
      const offset = serverToLocal(sentUs / 1000, nowMs);
      const chunk = new EncodedAudioChunk({ type: "key", timestamp: captureUs, data: new Uint8Array(buffer, kHeader) });
      pendingTimes.push({ captureMs: captureUs / 1000 + offset, arrivalMs: nowMs });
      decoder.decode(chunk);
    }
    // The decoder gives its frames back in order, one for each packet, with
    // timestamps of its own making: the times go through beside it.
    const pendingTimes = [];

    function onDecoded(data) {
      const times = pendingTimes.shift();
      const samples = new Float32Array(data.numberOfFrames);
      data.copyTo(samples, { planeIndex: 0, format: "f32-planar" });
      data.close();
      if (!times || !player) return;
      state.frames += 1;
      player.port.postMessage({ type: "frame", samples, captureMs: times.captureMs, arrivalMs: times.arrivalMs },
        [samples.buffer]);
    }

    function onReport(report) {
      state.bufferedMs = report.bufferedMs;
      state.targetMs = report.targetMs;
      state.droppedMs = report.droppedMs;
      state.levelDb = report.level > 0 ? 20 * Math.log10(report.level) : -Infinity;
      const db = Math.max(-60, Math.min(0, state.levelDb));
      ui.levelFill.style.width = ((db + 60) / 60) * 100 + "%";
      ui.level.setAttribute("aria-valuenow", String(Math.round(db)));
      if (report.captureMs === null) {
        state.delayMs = null;
        ui.delay.textContent = "";
        return;
      }
      // From capture to the loudspeaker: what the worklet plays now, plus
      // what the browser's output still holds.
      const outputMs = ((context.outputLatency || 0) + (context.baseLatency || 0)) * 1000;
      state.delayMs = Math.round(Date.now() - report.captureMs + outputMs);
      ui.delay.textContent = "audio delay " + state.delayMs + " ms";
      ui.delay.dataset.ms = String(state.delayMs);
    }

    function setVolume() {
      if (player) player.port.postMessage({ type: "volume", volume: muted() ? 0 : ui.volume.value / 100 });
    }
    const muted = () => ui.mute.getAttribute("aria-pressed") === "true";

    async function start() {
      context = new AudioContext({ sampleRate: 48000, latencyHint: "interactive" });
      await context.audioWorklet.addModule(page.workletUrl || "/audio-worklet.js");
      player = new AudioWorkletNode(context, "frgcat-player", { numberOfInputs: 0, outputChannelCount: [1] });
      player.port.onmessage = (event) => onReport(event.data);
      player.connect(context.destination);
      setVolume();
      decoder = new AudioDecoder({ output: onDecoded, error: (e) => show("no audio: the decoder failed: " + e.message) });
      decoder.configure({ codec: "opus", sampleRate: 48000, numberOfChannels: 1 });
      await context.resume();
    }

    function stop() {
      if (decoder && decoder.state !== "closed") decoder.close();
      if (context) context.close();
      decoder = null;
      player = null;
      context = null;
      pendingTimes.length = 0;
      clockOffsets = [];
      state.delayMs = null;
      ui.delay.textContent = "";
      ui.levelFill.style.width = "0";
    }

    async function toggle() {
      const on = !state.listening;
      state.listening = on;
      ui.listen.setAttribute("aria-pressed", String(on));
      ui.listen.textContent = on ? "Stop" : "Listen";
      if (on) {
        try {
          await start();
        } catch (e) {
          show("no audio: " + e.message);
          state.listening = false;
          stop();
          return;
        }
      } else {
        stop();
      }
      page.send({ op: "listen", on }, (reply) => {
        if (reply.type === "error") show("no audio: " + reply.reason);
        else if (serverStatus) show(serverStatus);
      });
    }

    ui.listen.addEventListener("click", toggle);
    ui.mute.addEventListener("click", () => {
      ui.mute.setAttribute("aria-pressed", String(!muted()));
      setVolume();
    });
    ui.volume.addEventListener("input", setVolume);
    page.onBinary(onFrame);
    page.on("audio", (m) => {
      ui.section.hidden = false;
      ui.level.hidden = false;
      serverStatus = m.text;
      if (!lacking) show(m.text);
    });
    // A page that reconnects listens again.
    page.on("hello", () => {
      if (state.listening) page.send({ op: "listen", on: true });
    });

    window.frgcatAudio = { state: () => Object.assign({ decoder: decoder && decoder.state }, state) };
  }

  (window.frgcatModules = window.frgcatModules || []).push(module);
})();
