// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of a form's command line: an option as --name=value or as
// --name value, the way every form of frgcat takes them.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace frgcat {

// The option's name: the word up to its '='.
inline std::string_view optionName(std::string_view word) { return word.substr(0, word.find('=')); }

// The value of the option at words[i]: what follows its '=', or else the
// next word when that is not an option (i then moves onto it). nullopt when
// none is given. Pure.
inline std::optional<std::string_view> optionValue(std::span<const std::string_view> words, std::size_t& i) {
  const std::string_view word = words[i];
  if (const std::size_t equals = word.find('='); equals != std::string_view::npos) return word.substr(equals + 1);
  if (i + 1 < words.size() && !words[i + 1].starts_with("--")) return words[++i];
  return std::nullopt;
}

}  // namespace frgcat
