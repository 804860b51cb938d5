// BrivoPrefs is header-only; this unit keeps the header compiled on its own.
#include "backend/transport/BrivoPrefs.h"
