#include "platform/text_host.h"
