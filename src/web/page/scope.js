// SPDX-License-Identifier: GPL-3.0-or-later
// The band scope: a sweep asked of frgcat, drawn point by point as the
// receiver measures it; a click on the plot tunes to the point under it.
"use strict";
(window.frgcatModules = window.frgcatModules || []).push(function (page) {
  const $ = (id) => document.getElementById(id);
  const low = -54, high = 60;  // dB, as the S-meter's bar
  let scan = null;
  let points = [];
  let cursor = -1;  // the point the keyboard stands on

  function share(db) { return Math.max(0, Math.min(1, (db - low) / (high - low))); }
  function x(frequency, width) { return scan.to === scan.from ? 0 : ((frequency - scan.from) / (scan.to - scan.from)) * width; }

  function draw() {
    const canvas = $("scope-plot");
    const g = canvas.getContext("2d");
    g.clearRect(0, 0, canvas.width, canvas.height);
    if (!scan) return;
    g.fillStyle = "#9a9a9a";
    g.font = "12px sans-serif";
    g.fillText((scan.from / 100).toFixed(2), 2, canvas.height - 4);
    const end = (scan.to / 100).toFixed(2);
    g.fillText(end, canvas.width - g.measureText(end).width - 2, canvas.height - 4);
    g.strokeStyle = "#333";
    const s9 = canvas.height - share(0) * canvas.height;
    g.beginPath(); g.moveTo(0, s9); g.lineTo(canvas.width, s9); g.stroke();
    g.fillText("S9", 2, s9 - 2);
    g.fillStyle = "#ffd24a";
    const bar = Math.max(1, canvas.width / Math.max(1, scan.count));
    points.forEach((p) => {
      const h = share(p.db) * canvas.height;
      g.fillRect(x(p.frequency, canvas.width) - bar / 2, canvas.height - h, bar, h);
    });
    if (cursor >= 0 && cursor < points.length) {
      const at = x(points[cursor].frequency, canvas.width);
      g.strokeStyle = "#6bdc8b";
      g.beginPath(); g.moveTo(at, 0); g.lineTo(at, canvas.height); g.stroke();
      g.fillStyle = "#6bdc8b";
      const label = points[cursor].khz + " kHz, " + points[cursor].db + " dB";
      g.fillText(label, Math.min(at + 4, canvas.width - g.measureText(label).width - 2), 14);
    }
  }

  function tuneTo(point) {
    page.send({ op: "tune", khz: point.khz }, (reply) => {
      $("scope-status").textContent = reply.type === "error" ? reply.reason : "tuned to " + point.khz + " kHz";
    });
  }

  page.on("scan-start", (m) => {
    scan = m;
    points = [];
    cursor = -1;
    $("scope-status").textContent = "scanning " + m.count + " points…";
    draw();
  });
  page.on("scan-point", (m) => {
    if (!scan) return;
    points.push(m);
    $("scope-plot").dataset.points = String(points.length);
    $("scope-status").textContent = "scanning: " + m.khz + " kHz, " + points.length + " of " + scan.count;
    draw();
  });
  page.on("scan-done", (m) => {
    let text = "scan " + m.result;
    if (m.notPutBack && m.notPutBack.length) text += "; not put back: " + m.notPutBack.join(", ");
    else text += "; the receiver is put back";
    $("scope-status").textContent = text;
  });

  $("scope-form").addEventListener("submit", (e) => {
    e.preventDefault();
    const dwell = parseInt($("scope-dwell").value, 10);
    page.send({ op: "scan", from: $("scope-from").value.trim(), to: $("scope-to").value.trim(),
                step: $("scope-step").value.trim(), dwell: isNaN(dwell) ? -1 : dwell }, (reply) => {
      if (reply.type === "error") $("scope-status").textContent = reply.reason;
    });
  });
  $("scope-stop").addEventListener("click", () => page.send({ op: "scan-stop" }, (reply) => {
    if (reply.type === "error") $("scope-status").textContent = reply.reason;
  }));
  $("scope-plot").addEventListener("click", (e) => {
    if (!scan || !points.length) return;
    const canvas = $("scope-plot");
    const rect = canvas.getBoundingClientRect();
    const at = scan.from + ((e.clientX - rect.left) / rect.width) * (scan.to - scan.from);
    let nearest = 0;
    points.forEach((p, i) => { if (Math.abs(p.frequency - at) < Math.abs(points[nearest].frequency - at)) nearest = i; });
    cursor = nearest;
    draw();
    tuneTo(points[nearest]);
  });
  // By keyboard: the arrows move along the points, Enter tunes there.
  $("scope-plot").addEventListener("keydown", (e) => {
    if (!points.length) return;
    const moves = { ArrowRight: 1, ArrowLeft: -1, ArrowUp: 10, ArrowDown: -10, Home: -points.length, End: points.length };
    if (e.key in moves) {
      e.preventDefault();
      cursor = Math.max(0, Math.min(points.length - 1, (cursor < 0 ? 0 : cursor) + moves[e.key]));
      draw();
    } else if (e.key === "Enter" && cursor >= 0) {
      e.preventDefault();
      tuneTo(points[cursor]);
    }
  });
});
