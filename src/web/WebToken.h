// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page's token: 128 bits from getrandom(2), written as 32 hex digits in
// a file of mode 0600 the first time, and read from it at every start after.
// A file others may read is refused: its token would be theirs too.
#include <string>
#include <string_view>

namespace frgcat {

using Environment = const char* (*)(const char* name);

// Where the token is kept when no file is named: $STATE_DIRECTORY (under the
// service), else $XDG_STATE_HOME/frgcat, else $HOME/.local/state/frgcat, with
// "web-token" in it. Empty when none of them is set.
std::string defaultTokenPath(Environment environment);

// The token in path, made (with its folders, mode 0700) when missing. On
// failure nothing, and the reason, naming the file, in problem.
std::string loadOrMakeToken(const std::string& path, std::string& problem);

// Compares in a time that depends only on the lengths, never on where the
// texts first differ.
bool sameToken(std::string_view given, std::string_view token);

}  // namespace frgcat
