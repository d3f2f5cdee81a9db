// SPDX-License-Identifier: GPL-3.0-or-later
// The page's own script: one WebSocket to the front, the state it sends
// drawn as it comes, and the controls sent as requests. Other scripts of
// the page add themselves to window.frgcatModules: each is called once with
// the page's interface ({send, sendBinary, on, onBinary}) when it starts.
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  const listeners = { state: [], reply: [], error: [], hello: [] };
  const binaryListeners = [];
  let socket = null;
  let delay = 500;
  let state = {};
  let wasSilent = false;
  let nextId = 1;
  const pending = new Map();
  const strip = [];

  // The token came in the address: the cookie holds it now.
  if (location.search.includes("token=")) history.replaceState(null, "", location.pathname);

  function setLink(text, kind) {
    const link = $("link");
    link.textContent = text;
    link.className = kind || "";
  }

  function connect() {
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    socket = new WebSocket(scheme + "//" + location.host + "/ws", "frgcat");
    socket.binaryType = "arraybuffer";
    socket.onopen = () => { delay = 500; };
    socket.onmessage = (event) => {
      if (typeof event.data !== "string") {
        binaryListeners.forEach((f) => f(event.data));
        return;
      }
      let message;
      try { message = JSON.parse(event.data); } catch (e) { return; }
      if (message.id !== undefined && pending.has(message.id)) {
        pending.get(message.id)(message);
        pending.delete(message.id);
      }
      (listeners[message.type] || []).forEach((f) => f(message));
    };
    socket.onclose = () => {
      pending.forEach((done) => done({ type: "error", reason: "the connection to frgcat was lost" }));
      pending.clear();
      setLink("reconnecting…", "bad");
      document.body.dataset.connected = "no";
      setTimeout(connect, delay);
      delay = Math.min(delay * 2, 10000);
    };
  }

  function send(request, done) {
    if (!socket || socket.readyState !== WebSocket.OPEN) {
      if (done) done({ type: "error", reason: "not connected to frgcat" });
      return;
    }
    request.id = nextId++;
    if (done) pending.set(request.id, done);
    socket.send(JSON.stringify(request));
  }
  function sendBinary(bytes) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(bytes);
  }

  // The bar and the strip on one scale of dB: S0 (-54) to S9+60.
  const meterLow = -54, meterHigh = 60;
  function meterShare(db) { return Math.max(0, Math.min(1, (db - meterLow) / (meterHigh - meterLow))); }
  function placeScale() {
    const marks = { S1: -48, S3: -36, S5: -24, S7: -12, S9: 0, "+20": 20, "+40": 40, "+60": 60 };
    document.querySelectorAll("#meter-scale span").forEach((mark) => {
      mark.style.left = meterShare(marks[mark.textContent]) * 100 + "%";
    });
  }

  function sUnits(db) {
    if (db > 0) return "S9+" + db;
    return "S" + Math.max(0, Math.round(9 + db / 6));
  }

  function drawStrip() {
    const canvas = $("strip");
    const g = canvas.getContext("2d");
    const now = Date.now();
    // Older values go, but the one still shown at the strip's left edge stays.
    while (strip.length > 1 && strip[1].t < now - 60000) strip.shift();
    g.clearRect(0, 0, canvas.width, canvas.height);
    g.strokeStyle = "#ffd24a";
    g.beginPath();
    // The meter holds each value until the next: a step line up to now.
    let lastY = null;
    strip.forEach((p) => {
      const x = canvas.width - ((now - p.t) / 60000) * canvas.width;
      const y = canvas.height - meterShare(p.db) * canvas.height;
      if (lastY === null) g.moveTo(Math.max(0, x), y);
      else g.lineTo(x, lastY), g.lineTo(x, y);
      lastY = y;
    });
    if (lastY !== null) g.lineTo(canvas.width, lastY);
    g.stroke();
  }

  function showState(s) {
    state = s;
    document.body.dataset.connected = "yes";
    if (s.khz !== undefined) {
      $("frequency").textContent = s.khz;
      $("frequency").dataset.frequency = s.frequency;
    }
    $("mode").textContent = s.mode || "?";
    $("filter").textContent = s.filter || "";
    $("operation").textContent = s.memory ? "MEM" + (s.channel ? " " + s.channel : "") : "VFO";
    const lock = $("lock");
    lock.textContent = s.lock === undefined ? "" : s.lock ? "LOCKED" : "unlocked";
    lock.className = s.lock ? "on" : "";
    $("lock-button").setAttribute("aria-pressed", s.lock ? "true" : "false");
    document.querySelectorAll("[data-mode]").forEach((b) => {
      const filter = b.dataset.filter || "wide";
      b.classList.toggle("active", b.dataset.mode === s.mode && filter === s.filter);
    });
    if (s.meter !== undefined) {
      $("meter-fill").style.width = meterShare(s.db) * 100 + "%";
      $("sunits").textContent = sUnits(s.db);
      $("db").textContent = (s.db > 0 ? "+" : "") + s.db + " dB";
      strip.push({ t: Date.now(), db: s.db });
      drawStrip();
    }
    const view = document.body.classList.contains("viewer") ? " · view only" : "";
    if (s.answering === "lost") {
      setLink("receiver lost", "bad");
      wasSilent = true;
    } else if (s.answering === "no answer") {
      setLink("no answer from the receiver", "bad");
      wasSilent = true;
    } else if (wasSilent) {
      setLink("the receiver is back" + view, "good");
      wasSilent = false;
    } else {
      setLink("live" + view, "good");
    }
  }

  function reportTo(id) {
    return (reply) => { $(id).textContent = reply.type === "error" ? reply.reason : ""; };
  }
  function request(message, id) { send(message, reportTo(id || "command-error")); }

  // What the receiver can hold, said before anything is sent.
  function checkKilohertz(text) {
    const t = text.trim();
    if (!/^\d{1,5}(\.\d{1,2})?$/.test(t)) return "type kHz, such as 14200.00 (at most two decimals)";
    const v = parseFloat(t);
    if (v < 50 || v > 30000) return "the receiver tunes 50.00 to 30000.00 kHz";
    return "";
  }

  function step(stepName, dir) { request({ op: "step", step: stepName, dir: dir }); }

  function wire() {
    $("entry").addEventListener("submit", (e) => {
      e.preventDefault();
      const text = $("khz").value;
      const problem = checkKilohertz(text);
      $("entry-error").textContent = problem;
      if (problem) return;
      send({ op: "tune", khz: text.trim() }, (reply) => {
        $("entry-error").textContent = reply.type === "error" ? reply.reason : "";
        if (reply.type !== "error") $("khz").value = "";
      });
    });
    document.querySelectorAll("[data-step]").forEach((b) =>
      b.addEventListener("click", () => step(b.dataset.step, b.dataset.dir)));
    document.querySelectorAll("[data-mode]").forEach((b) =>
      b.addEventListener("click", () => request({ op: "mode", mode: b.dataset.mode, filter: b.dataset.filter || "wide" })));
    const frequency = $("frequency");
    frequency.addEventListener("keydown", (e) => {
      const keys = { ArrowUp: ["fine", "up"], ArrowRight: ["fine", "up"], ArrowDown: ["fine", "down"],
                     ArrowLeft: ["fine", "down"], PageUp: ["mhz", "up"], PageDown: ["mhz", "down"] };
      const k = keys[e.key];
      if (!k) return;
      e.preventDefault();
      step(k[0], k[1]);
    });
    frequency.addEventListener("wheel", (e) => {
      e.preventDefault();
      step(e.shiftKey ? "mhz" : "fine", e.deltaY < 0 ? "up" : "down");
    }, { passive: false });
    $("lock-button").addEventListener("click", () => request({ op: "lock", on: !state.lock }));
    $("vfo-button").addEventListener("click", () => request({ op: "vfo" }));
    $("mem-button").addEventListener("click", () => request({ op: "mem" }));
    const channel = () => parseInt($("channel").value, 10);
    $("recall-button").addEventListener("click", () => request({ op: "recall", channel: channel() }));
    $("store-button").addEventListener("click", () => request({ op: "store", channel: channel() }));
    placeScale();
    setInterval(drawStrip, 1000);
  }

  listeners.state.push(showState);
  listeners.hello.push((m) => document.body.classList.toggle("viewer", m.access === "viewer"));

  const page = {
    send: send,
    sendBinary: sendBinary,
    on: (type, f) => { (listeners[type] = listeners[type] || []).push(f); },
    onBinary: (f) => binaryListeners.push(f),
    state: () => state,
  };

  function start() {
    wire();
    (window.frgcatModules || []).forEach((m) => m(page));
    connect();
  }
  // After every script of the page has run, so that all their modules are in.
  if (document.readyState === "complete") setTimeout(start);
  else document.addEventListener("DOMContentLoaded", start);
})();
