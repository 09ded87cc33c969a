// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "textio/unique_fd.h"

namespace textio {

// Closes `fd` soon on a thread of its own, in the order given. For the last open of a file that
// has lost its last name: the file system frees its blocks at that close, which for a big file
// can take a second or more (ext4 may first have to write out what the same transaction holds),
// and nothing needs to wait for it. Files still waiting are closed before the process exits.
void closeInBackground(UniqueFd fd);

// Returns once every file given to closeInBackground so far is closed.
void waitForBackgroundCloses();

}  // namespace textio
