// SPDX-License-Identifier: GPL-3.0-or-later
#include "rigctl/RigctlRequest.h"

namespace frgcat {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Splits the line into words, remembering where each begins so that a
// command taking the rest of the line can have it.
struct Words {
  std::vector<std::string_view> words;
  std::vector<std::size_t> starts;
};

Words splitWords(std::string_view line) {
  Words out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > start) {
      out.words.push_back(line.substr(start, i - start));
      out.starts.push_back(start);
    }
  }
  return out;
}

const RigctlCommand* lookUp(std::string_view name) {
  if (name.size() > 1 && name.front() == '\\') return findLongCommand(name.substr(1));
  if (name.size() == 1) return findShortCommand(name.front());
  return nullptr;
}

std::string_view trimEnd(std::string_view text) {
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool isExtendedPrefix(char c) {
  static constexpr std::string_view kPrefixes = "+;|,*?!@$%&.:=^~-/['\"";
  return kPrefixes.find(c) != std::string_view::npos;
}

std::vector<RigctlRequest> parseRigctlLine(std::string_view line) {
  const Words split = splitWords(line);
  std::vector<RigctlRequest> requests;
  std::size_t next = 0;
  while (next < split.words.size()) {
    std::string_view name = split.words[next++];
    RigctlRequest request;
    if (name.size() > 1 && isExtendedPrefix(name.front())) {
      request.prefix = name.front();
      name.remove_prefix(1);
    }
    request.command = lookUp(name);
    if (request.command == nullptr) {
      // What follows a word rigctld does not know cannot be told from its
      // arguments: it is dropped, so the client gets one reply, not several.
      requests.push_back(std::move(request));
      break;
    }
    const std::size_t wanted = request.command->argumentCount();
    for (std::size_t a = 0; a < wanted; ++a) {
      if (next >= split.words.size()) {
        request.missingArgument = true;
        break;
      }
      if (request.command->restOfLine && a + 1 == wanted) {
        request.arguments.emplace_back(trimEnd(line.substr(split.starts[next])));
        next = split.words.size();
      } else {
        request.arguments.emplace_back(split.words[next++]);
      }
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

}  // namespace frgcat
