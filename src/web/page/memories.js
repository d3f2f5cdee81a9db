// SPDX-License-Identifier: GPL-3.0-or-later
// The page's memories: the 52 channels read into a table and downloaded as
// the channel file --save-memory writes; an uploaded channel file shown as
// --load-memory --dry-run shows it, and loaded only on a second click.
"use strict";
(window.frgcatModules = window.frgcatModules || []).push(function (page) {
  const $ = (id) => document.getElementById(id);
  let csv = "";
  let names = {};
  let uploaded = null;

  function cell(row, text, empty) {
    const td = document.createElement("td");
    td.textContent = text;
    if (empty) td.className = "empty";
    row.appendChild(td);
  }

  function showTable(memories) {
    const body = $("memories-table").tBodies[0];
    body.replaceChildren();
    memories.channels.forEach((c) => {
      const row = document.createElement("tr");
      cell(row, String(c.channel));
      if (c.empty) {
        cell(row, "empty", true);
        cell(row, "");
        cell(row, "");
      } else {
        cell(row, c.khz);
        cell(row, c.mode || "?");
        cell(row, c.filter || "");
      }
      cell(row, names[c.channel] || "");
      body.appendChild(row);
    });
    csv = memories.csv;
    $("memories-download").disabled = !csv;
    $("memories-error").textContent = memories.problems.length ? memories.problems.join("; ") : "";
  }

  // said: what the last load came to, kept in view while the table is read again.
  function read(said) {
    $("memories-result").textContent = said || "reading the channels…";
    page.send({ op: "memories" }, (reply) => {
      $("memories-result").textContent = said || "";
      if (reply.type === "error") $("memories-error").textContent = reply.reason;
      else showTable(reply.memories);
    });
  }

  // The names of an uploaded file, by channel, for the table.
  function namesOf(text) {
    const found = {};
    text.split(/\r?\n/).forEach((line) => {
      const m = /^\s*(\d+),[^,]*,[^,]*,[^,]*,(.*)$/.exec(line);
      if (m) found[parseInt(m[1], 10)] = m[2].replace(/^"(.*)"$/, "$1").replace(/""/g, '"');
    });
    return found;
  }

  $("memories-read").addEventListener("click", () => read());
  $("memories-download").addEventListener("click", () => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([csv], { type: "text/csv" }));
    link.download = "frgcat-memory.csv";
    document.body.appendChild(link);
    link.click();
    link.remove();
  });
  $("memories-upload").addEventListener("change", () => {
    const file = $("memories-upload").files[0];
    if (!file) return;
    file.text().then((text) => {
      $("memories-check").hidden = true;
      $("memories-result").textContent = "";
      page.send({ op: "upload-check", csv: text }, (reply) => {
        if (reply.type === "error") {
          $("memories-error").textContent = reply.reason;
          return;
        }
        $("memories-error").textContent = "";
        uploaded = text;
        $("memories-plan").textContent = reply.dryRun;
        $("memories-check").hidden = false;
        $("memories-load").focus();
      });
    });
  });
  $("memories-cancel").addEventListener("click", () => {
    uploaded = null;
    $("memories-check").hidden = true;
    $("memories-upload").value = "";
  });
  $("memories-load").addEventListener("click", () => {
    if (uploaded === null) return;
    const text = uploaded;
    $("memories-result").textContent = "loading…";
    page.send({ op: "load", csv: text }, (reply) => {
      $("memories-check").hidden = true;
      $("memories-upload").value = "";
      uploaded = null;
      if (reply.type === "error") {
        $("memories-result").textContent = "";
        $("memories-error").textContent = reply.reason;
        return;
      }
      names = namesOf(text);
      read(reply.result);
    });
  });
});
