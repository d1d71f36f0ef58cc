#pragma once

#include "console/host.h"

namespace brisalven {

// The host for pipes: answers from standard input, a transcript on standard output.
}  // namespace brisalven
