#pragma once

#include "console/host.h"

namespace brisalven {

// From now on SIGINT only makes the break pending (the text host's speaker is silent); a
// blocked wait is interrupted (no SA_RESTART) so that it sees the break at once.
void takeOverBreakSignal(PendingBreak& pendingBreak);

}  // namespace brisalven
