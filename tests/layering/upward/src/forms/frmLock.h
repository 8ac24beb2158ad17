#include "lock/Filter.h"
#include "state/ProcessState.h"
