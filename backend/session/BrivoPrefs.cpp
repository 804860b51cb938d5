// BrivoPrefs is header-only; this unit keeps the header compiled on its own.
#include "backend/session/BrivoPrefs.h"
