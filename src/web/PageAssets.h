// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page compiled into the program (from src/web/page/ at build time): the
// page itself, its scripts (every .js file there, in name order, joined) and
// its styles, and the audio worklet's module (src/web/page/audio/), each as
// it stands and gzip'd.
#include <span>
#include <string_view>

namespace frgcat {

struct PageAsset {
  std::string_view name;  // "html", "js", "css", "worklet"
  std::span<const unsigned char> plain;
  std::span<const unsigned char> gzipped;
};

std::span<const PageAsset> pageAssets();

}  // namespace frgcat
