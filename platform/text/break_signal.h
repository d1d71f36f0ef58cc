#pragma once

#include "console/host.h"

namespace brisalven {

// From now on SIGINT only silences the host's speaker and makes the break pending; a blocked
// key wait is interrupted (no SA_RESTART) so that it sees the break at once.
void takeOverBreakSignal(PendingBreak& pendingBreak, Host& host);

}  // namespace brisalven
